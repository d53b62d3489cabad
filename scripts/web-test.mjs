// The browser build played in headless Chromium through chromium-driver, served on 127.0.0.1 only.
//   node scripts/web-test.mjs WEB_BUILD            the test; screenshots land in WEB_BUILD/web-test/
//   node scripts/web-test.mjs --serve WEB_BUILD    just serve it (port 8080, or --port N) until stopped
import { spawn } from 'node:child_process';
import { createReadStream, existsSync, mkdirSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { createServer as createNetServer } from 'node:net';
import { extname, join, normalize, resolve } from 'node:path';

const args = process.argv.slice(2);
const serveOnly = args.includes('--serve');
const portArg = args.indexOf('--port');
const dir = resolve(args.filter((a, i) => !a.startsWith('--') && args[i - 1] !== '--port')[0] ?? 'build/web');
if (!existsSync(join(dir, 'mendery.html'))) {
  console.error(`web-test: ${dir}/mendery.html is missing (make web)`);
  process.exit(1);
}

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.png': 'image/png' };

function serve(port) {
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    const file = normalize(join(dir, path === '/' ? 'mendery.html' : path));
    if (!file.startsWith(dir) || !existsSync(file) || !statSync(file).isFile()) {
      res.writeHead(404).end('not found');
      return;
    }
    res.writeHead(200, { 'Content-Type': types[extname(file)] ?? 'application/octet-stream', 'Cache-Control': 'no-store' });
    createReadStream(file).pipe(res);
  });
  return new Promise((ok) => server.listen(port, '127.0.0.1', () => ok(server)));
}

function freePort() {
  return new Promise((ok, fail) => {
    const s = createNetServer();
    s.on('error', fail);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => ok(port));
    });
  });
}

if (serveOnly) {
  const port = portArg >= 0 ? Number(args[portArg + 1]) : 8080;
  await serve(port);
  console.log(`web: serving ${dir} on http://127.0.0.1:${port}/mendery.html (Ctrl-C stops)`);
} else {
  await runTest();
}

// ---------------------------------------------------------------------------------------------------------

async function runTest() {
  const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
  const out = join(dir, 'web-test');
  mkdirSync(out, { recursive: true });
  let failures = 0;
  let passes = 0;
  const check = (ok, what, detail = '') => {
    if (ok) passes++;
    else failures++;
    console.log(`${ok ? 'PASS' : 'FAIL'}: ${what}${detail ? ` (${detail})` : ''}`);
    return ok;
  };

  const server = await serve(await freePort());
  const site = `http://127.0.0.1:${server.address().port}/mendery.html`;
  const driverPort = await freePort();
  const driver = spawn('chromedriver', [`--port=${driverPort}`, '--allowed-ips=127.0.0.1'], { stdio: ['ignore', 'ignore', 'inherit'] });
  const deadline = setTimeout(() => {
    console.error('web-test: gave up after 5 minutes');
    driver.kill();
    process.exit(1);
  }, 5 * 60 * 1000);

  const wd = async (method, path, body) => {
    const r = await fetch(`http://127.0.0.1:${driverPort}${path}`, {
      method, headers: { 'Content-Type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body),
    });
    const j = await r.json();
    if (!r.ok) throw new Error(`${method} ${path}: ${j.value?.message ?? r.status}`);
    return j.value;
  };
  for (let i = 0; ; i++) {
    try {
      await wd('GET', '/status');
      break;
    } catch (e) {
      if (i > 50) throw e;
      await sleep(100);
    }
  }

  let session;
  const consoleLines = [];
  let drain = async () => {};
  try {
    session = (await wd('POST', '/session', {
      capabilities: { alwaysMatch: {
        browserName: 'chrome',
        'goog:chromeOptions': {
          binary: '/usr/bin/chromium',
          args: ['--headless=new', '--no-sandbox', '--enable-unsafe-swiftshader', '--window-size=1280,720',
                 '--disable-dev-shm-usage', '--mute-audio'],
        },
        'goog:loggingPrefs': { browser: 'ALL' },
      } },
    })).sessionId;
    const s = `/session/${session}`;
    const js = (script, ...a) => wd('POST', `${s}/execute/sync`, { script, args: a });
    const state = async () => {
      const text = await js("return window.Module && Module.calledRun ? Module.ccall('mendery_state_json', 'string', [], []) : null");
      return text ? JSON.parse(text) : null;
    };
    const until = async (pred, seconds) => {
      const end = Date.now() + seconds * 1000;
      let last = null;
      while (Date.now() < end) {
        last = await state().catch(() => null);
        if (last && pred(last)) return last;
        await sleep(200);
      }
      return null;
    };
    const consoleErrors = [];
    const drainConsole = async () => {
      const entries = await wd('POST', `${s}/se/log`, { type: 'browser' });
      for (const e of entries) {
        consoleLines.push(`${e.level}: ${e.message}`);
        if (e.level === 'SEVERE') consoleErrors.push(e.message);
      }
    };
    drain = drainConsole;
    // Where an object is, in the page's CSS pixels.
    const pagePoint = async (path) => {
      const p = JSON.parse(await js(
        "const r = JSON.parse(Module.ccall('mendery_page_point', 'string', ['string'], [arguments[0]]));" +
        "if (r.error) return JSON.stringify(r); const b = Module.canvas.getBoundingClientRect();" +
        "return JSON.stringify({x: b.left + r.x, y: b.top + r.y});", path));
      if (p.error) throw new Error(`${path}: ${p.error}`);
      return p;
    };
    const tap = async (path, pointerType) => {
      const { x, y } = await pagePoint(path);
      await wd('POST', `${s}/actions`, { actions: [{
        type: 'pointer', id: pointerType, parameters: { pointerType },
        actions: [{ type: 'pointerMove', duration: 0, origin: 'viewport', x: Math.round(x), y: Math.round(y) },
                  { type: 'pointerDown', button: 0 }, { type: 'pause', duration: 120 }, { type: 'pointerUp', button: 0 }],
      }] });
      await wd('DELETE', `${s}/actions`);
    };
    const screenshot = async (name) => {
      writeFileSync(join(out, name), Buffer.from(await wd('GET', `${s}/screenshot`), 'base64'));
      console.log(`web-test: screenshot ${join(out, name)}`);
    };
    const scene = (st) => st?.scene?.name;

    // ---- first visit: splash, menu, the privacy notice ----
    await wd('POST', `${s}/url`, { url: site });
    // A 1280 x 720 page, whatever the window's frame takes, so the menu shot compares with the desktop's.
    const frame = JSON.parse(await js('return JSON.stringify({w: outerWidth - innerWidth, h: outerHeight - innerHeight})'));
    await wd('POST', `${s}/window/rect`, { width: 1280 + frame.w, height: 720 + frame.h });
    let st = await until((x) => scene(x) === '0.Splash' || scene(x) === '1.MainMenu', 60);
    check(st !== null, 'the page loads and the game starts', st ? scene(st) : 'no game state within 60 s');
    st = await until((x) => scene(x) === '1.MainMenu', 20);
    check(st !== null, 'the splash reaches the main menu');
    check(st && st.prefs.StartPolicy !== undefined && st.prefs.ConsentSet === undefined, 'the privacy notice is up on a first visit');

    await sleep(300);
    const before = await js('const c = Module.SDL2 && Module.SDL2.audioContext; return c ? c.state : "none"');
    console.log(`web-test: sound before the first tap: ${before}`);
    await tap('Canvas/PrivacyPanel/Box/Accept', 'mouse');
    st = await until((x) => x.prefs.ConsentSet === 1, 5);
    check(st !== null, 'a click on Accept stores the consent');
    await sleep(2500);
    await screenshot('menu.png');

    // ---- a finger on Play: the loading scene, then the gameplay scene ----
    await js("window.menderyTestEvents = {touch: 0, mouse: 0};" +
             "Module.canvas.addEventListener('touchstart', () => menderyTestEvents.touch++);" +
             "Module.canvas.addEventListener('mousedown', () => menderyTestEvents.mouse++);");
    await tap('Canvas/Play', 'touch');
    const events = await js('return menderyTestEvents');
    check(events.touch === 1 && events.mouse === 0, 'the finger reaches the game as a touch, not as a mouse', JSON.stringify(events));
    st = await until((x) => scene(x) === '2.Loading' || scene(x) === '3.Gameplay', 5);
    check(st !== null, 'a tap with a finger on Play leaves the menu', st ? scene(st) : '');
    st = await until((x) => scene(x) === '3.Gameplay', 15);
    check(st !== null, 'the loading scene reaches the gameplay scene');
    await sleep(1500);
    await screenshot('gameplay.png');
    const audio = await js('const c = Module.SDL2 && Module.SDL2.audioContext; return c ? c.state : "none"');
    check(audio === 'running' || audio === 'none', 'sound is running after the first taps', `audio context: ${audio}`);
    await drainConsole();

    // The page's data folder in IndexedDB holds the two stores and nothing bulky beside them.
    const files = JSON.parse(await wd('POST', `${s}/execute/async`, { args: [], script: `
      const done = arguments[arguments.length - 1];
      const req = indexedDB.open('/data');
      req.onerror = () => done('[]');
      req.onsuccess = () => {
        const keys = req.result.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').getAllKeys();
        keys.onsuccess = () => { req.result.close(); done(JSON.stringify(keys.result)); };
        keys.onerror = () => done('[]');
      };` }));
    check(files.includes('/data/prefs.sqlite3') && files.includes('/data/analytics.db') && !files.some((f) => f.startsWith('/data/cache')),
          'the preferences and the analytics queue are flushed to IndexedDB', JSON.stringify(files));

    // ---- a reload keeps the consent: the store was flushed to IndexedDB ----
    await wd('POST', `${s}/refresh`, {});
    st = await until((x) => scene(x) === '1.MainMenu', 60);
    check(st !== null, 'after a reload the main menu comes back');
    check(st && st.prefs.ConsentSet === 1, 'after a reload the accepted consent is still stored', st ? JSON.stringify(st.prefs) : '');
    // The queue numbers each run one past the last run it holds: 2 means the first visit's rows came back.
    const sessions = [...new Set((st?.analytics ?? []).map((a) => a.session))];
    check(sessions.length === 1 && sessions[0] === 2, 'after a reload the analytics queue still holds the first visit',
          `sessions this visit: ${JSON.stringify(sessions)}`);
    await drainConsole();
    check(consoleErrors.length === 0, 'no console errors', consoleErrors.slice(0, 5).join(' | '));

    // ---- portrait: the design letterboxes inside the page ----
    await wd('POST', `${s}/window/rect`, { width: 540 + frame.w, height: 960 + frame.h });
    await sleep(800);
    const view = JSON.parse(await js('return JSON.stringify({w: innerWidth, h: innerHeight, cw: Module.canvas.width, ' +
                                     'ch: Module.canvas.height, dpr: devicePixelRatio})'));
    check(Math.abs(view.cw - view.w * view.dpr) <= 2 && Math.abs(view.ch - view.h * view.dpr) <= 2,
          'the canvas follows the page when it turns to portrait', JSON.stringify(view));
    const play = await pagePoint('Canvas/Play');
    const scale = Math.min(view.w / 1920, view.h / 1080);
    const expected = { x: view.w / 2 + (-420) * scale, y: view.h / 2 + 150 * scale };
    check(Math.abs(play.x - expected.x) < 3 && Math.abs(play.y - expected.y) < 3,
          'in portrait the 16:9 design sits letterboxed in the middle', `Play at ${JSON.stringify(play)}, expected ${JSON.stringify(expected)}`);
    await screenshot('menu_portrait.png');
    await wd('POST', `${s}/window/rect`, { width: 1280 + frame.w, height: 720 + frame.h });

    // ---- a store that cannot be opened: the game starts fresh and says so ----
    await wd('POST', `${s}/goog/cdp/execute`, { cmd: 'Page.addScriptToEvaluateOnNewDocument', params: {
      source: "IDBFactory.prototype.open = function () { throw new DOMException('blocked for the test', 'SecurityError'); };" } });
    await wd('POST', `${s}/refresh`, {});
    st = await until((x) => scene(x) === '1.MainMenu', 60);
    const banner = await js("const e = document.getElementById('error'); return e && !e.hidden ? e.textContent : ''");
    check(st !== null && st.prefs.ConsentSet === undefined, 'without IndexedDB the game still reaches the menu, fresh');
    check(/cannot be opened/.test(banner), 'without IndexedDB the page shows why', banner);
    await screenshot('menu_no_store.png');
  } catch (e) {
    check(false, 'the browser session', e.message);
  } finally {
    if (failures > 0) {
      await drain().catch(() => {});
      console.log(`web-test: the page's console:\n  ${consoleLines.join('\n  ')}`);
    }
    clearTimeout(deadline);
    if (session) await wd('DELETE', `/session/${session}`).catch(() => {});
    driver.kill();
    server.close();
  }
  console.log(`web-test: ${passes} passed, ${failures} failed`);
  process.exit(failures === 0 ? 0 : 1);
}
