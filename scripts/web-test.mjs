// The browser build played in headless Chromium through chromium-driver, served on 127.0.0.1 only.
//   node scripts/web-test.mjs SITE            the test; screenshots land in SITE/../web-test/
//   node scripts/web-test.mjs --serve SITE    just serve it (port 8080, or --port N) until stopped
// SITE is the folder scripts/build-web.sh puts together (build/web/site).
import { spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { createReadStream, existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { createServer, request as httpRequest } from 'node:http';
import { createServer as createNetServer } from 'node:net';
import { dirname, extname, join, resolve, sep } from 'node:path';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';

const args = process.argv.slice(2);
const serveOnly = args.includes('--serve');
const portArg = args.indexOf('--port');
const dir = resolve(args.filter((a, i) => !a.startsWith('--') && args[i - 1] !== '--port')[0] ?? 'build/web/site');
if (!existsSync(join(dir, 'index.html'))) {
  console.error(`web-test: ${dir}/index.html is missing (make web)`);
  process.exit(1);
}

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.png': 'image/png', '.svg': 'image/svg+xml',
                '.webmanifest': 'application/manifest+json' };
// The game's .js, .wasm and .data carry a hash of their content in their names, so browsers may keep them
// for good. The rest (the page, its worker, the manifest, the icons) keep their names across builds: kept,
// but asked about on every use, so a new build shows at once and an unchanged file costs a bodiless 304.
const hashedName = /\.[0-9a-f]{12}\.[a-z]+$/;
const twins = [['br', '.br'], ['gzip', '.gz']];

function isFile(path) {
  try {
    return statSync(path).isFile();
  } catch {
    return false;
  }
}

// The content codings an Accept-Encoding header allows ("gzip, deflate, br", "br;q=0, *").
function acceptedCodings(header) {
  const ok = new Set();
  for (const part of (header ?? '').split(',')) {
    const [coding, ...params] = part.trim().toLowerCase().split(';').map((x) => x.trim());
    const q = params.find((x) => x.startsWith('q='));
    if (coding && !(q && Number(q.slice(2)) === 0)) ok.add(coding);
  }
  return ok;
}

const etags = new Map();
function etagOf(path, st) {
  const key = `${path}:${st.size}:${st.mtimeMs}`;
  if (!etags.has(key)) etags.set(key, `"${createHash('sha256').update(readFileSync(path)).digest('base64url').slice(0, 27)}"`);
  return etags.get(key);
}

// Every answer, for the test to look at: path, status and content coding (not kept by --serve).
const served = [];
const record = (entry) => {
  if (!serveOnly) served.push(entry);
};

function serve(port) {
  const server = createServer((req, res) => {
    const fail = (status, text, extra = {}) => {
      res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', 'Cache-Control': 'no-store', ...extra }).end(text);
      record({ path: req.url, status });
    };
    if (req.method !== 'GET' && req.method !== 'HEAD') return fail(405, 'only GET and HEAD', { Allow: 'GET, HEAD' });
    let path;
    try {
      path = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    } catch {
      return fail(400, 'bad request');
    }
    if (path.endsWith('/')) path += 'index.html';
    const file = resolve(dir, `.${path}`);
    // Inside the site only, and the compressed twins only in place of their file.
    if (path.includes('\0') || !file.startsWith(dir + sep) || /\.(br|gz)$/.test(file) || !isFile(file)) return fail(404, 'not found');

    const codings = acceptedCodings(req.headers['accept-encoding']);
    const variants = twins.filter(([, ext]) => isFile(file + ext));
    const chosen = variants.find(([coding]) => codings.has(coding) || codings.has('*'));
    const body = chosen ? file + chosen[1] : file;
    const st = statSync(body);
    const headers = {
      'Content-Type': types[extname(file)] ?? 'application/octet-stream',
      'Cache-Control': hashedName.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
      ETag: etagOf(body, st),
      'Last-Modified': statSync(file).mtime.toUTCString(),
      'X-Content-Type-Options': 'nosniff',
    };
    if (variants.length > 0) headers.Vary = 'Accept-Encoding';
    if (chosen) headers['Content-Encoding'] = chosen[0];
    const coding = chosen ? chosen[0] : 'identity';
    const match = (req.headers['if-none-match'] ?? '').split(',').map((t) => t.trim().replace(/^W\//, ''));
    if (match.includes(headers.ETag) || match.includes('*')) {
      delete headers['Content-Type'];
      res.writeHead(304, headers).end();
      record({ path, status: 304, coding });
      return;
    }
    headers['Content-Length'] = st.size;
    res.writeHead(200, headers);
    record({ path, status: 200, coding });
    if (req.method === 'HEAD') return res.end();
    createReadStream(body).on('error', () => res.destroy()).pipe(res);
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

// One request without any of fetch's own decoding: status, headers and the body as sent.
function rawGet(port, path, headers = {}) {
  return new Promise((ok, fail) => {
    const req = httpRequest({ host: '127.0.0.1', port, path, headers, agent: false }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => ok({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
      res.on('error', fail);
    });
    req.on('error', fail);
    req.end();
  });
}

// The site holds the page's files only, each sent compressed as the browser allows and cacheable; nothing
// outside the site can be asked for.
async function checkServer(port, check) {
  const names = readdirSync(dir);
  const page = /^(index\.html|sw\.js|manifest\.webmanifest|mendery\.svg|mendery-(192|512)\.png|mendery\.[0-9a-f]{12}\.(js|wasm|data))$/;
  const files = names.filter((f) => !/\.(gz|br)$/.test(f));
  const strays = names.filter((f) => !page.test(f.replace(/\.(gz|br)$/, '')));
  check(strays.length === 0 && files.length === 9, 'the site folder holds the page\'s files and nothing else',
        strays.length ? `also: ${strays.join(', ')}` : names.join(' '));
  const problems = [];
  for (const f of files) {
    const original = readFileSync(join(dir, f));
    const compressible = !f.endsWith('.png');
    if (compressible && !(names.includes(`${f}.gz`) && names.includes(`${f}.br`))) problems.push(`${f}: no .gz and .br twins`);
    const decoders = { br: brotliDecompressSync, gzip: gunzipSync, identity: (b) => b };
    for (const [ask, coding] of [['gzip, deflate, br', 'br'], ['gzip', 'gzip'], ['', 'identity']]) {
      const r = await rawGet(port, `/${f}`, ask ? { 'Accept-Encoding': ask } : {});
      const want = compressible ? coding : 'identity';
      const got = r.headers['content-encoding'] ?? 'identity';
      if (r.status !== 200 || got !== want) problems.push(`${f} (${ask || 'no Accept-Encoding'}): ${r.status} ${got}`);
      else if (!decoders[got](r.body).equals(original)) problems.push(`${f} (${got}): not the file's bytes`);
      const cache = r.headers['cache-control'] ?? '';
      const wantCache = /\.[0-9a-f]{12}\./.test(f) ? /immutable/ : /^no-cache$/;
      if (!wantCache.test(cache)) problems.push(`${f}: Cache-Control ${cache}`);
      if (compressible && !/Accept-Encoding/i.test(r.headers.vary ?? '')) problems.push(`${f}: no Vary: Accept-Encoding`);
      if (ask === 'gzip') {
        const again = await rawGet(port, `/${f}`, { 'Accept-Encoding': ask, 'If-None-Match': r.headers.etag });
        if (again.status !== 304 || again.body.length !== 0) problems.push(`${f}: asked again with its ETag, ${again.status}`);
      }
    }
  }
  check(problems.length === 0, 'every file is sent compressed as asked (brotli, gzip or as it is), cacheable, and revalidates to a 304',
        problems.slice(0, 5).join('; '));
  const outside = [];
  // (an escaped slash survives the URL's own clean-up of dot segments; "site.new" shares the folder's prefix)
  for (const path of ['/CMakeCache.txt', '/libgame.a', '/mendery.html', '/..%2fmendery.html', '/..%2fCMakeCache.txt',
                      '/..%2fsite.new%2findex.html', '/..%2f..%2fweb-deps%2fstamps%2flibsdl2', '/index.html.br', '/%E0%A4%A']) {
    const r = await rawGet(port, path);
    if (r.status !== 404 && r.status !== 400) outside.push(`${path}: ${r.status}`);
  }
  const alive = await rawGet(port, '/', { 'Accept-Encoding': 'br' });
  check(outside.length === 0 && alive.status === 200 && alive.headers['content-encoding'] === 'br',
        'build files, paths outside the site and malformed paths are refused, and the server stays up', outside.join('; '));
}

if (serveOnly) {
  const port = portArg >= 0 ? Number(args[portArg + 1]) : 8080;
  await serve(port);
  console.log(`web: serving ${dir} on http://127.0.0.1:${port}/ (Ctrl-C stops)`);
} else {
  await runTest();
}

// ---------------------------------------------------------------------------------------------------------

async function runTest() {
  const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
  const out = join(dirname(dir), 'web-test');
  mkdirSync(out, { recursive: true });
  let failures = 0;
  let passes = 0;
  const check = (ok, what, detail = '') => {
    if (ok) passes++;
    else failures++;
    console.log(`${ok ? 'PASS' : 'FAIL'}: ${what}${detail ? ` (${detail})` : ''}`);
    return ok;
  };

  let server = await serve(await freePort());
  const port = server.address().port;
  const site = `http://127.0.0.1:${port}/`;
  await checkServer(port, check);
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

    // Every status line the toolchain's loader hands the page, with what the page showed at that moment.
    await wd('POST', `${s}/goog/cdp/execute`, { cmd: 'Page.addScriptToEvaluateOnNewDocument', params: { source: `
      window.menderyTestStatus = [];
      let kept;
      Object.defineProperty(window, 'Module', { configurable: true, get: () => kept, set: (m) => {
        kept = m;
        if (!m || !m.setStatus || m.setStatus.menderyTest) return;
        const original = m.setStatus;
        m.setStatus = function (text) {
          original.call(this, text);
          const bar = document.getElementById('loading');
          window.menderyTestStatus.push({ text, shown: document.body.innerText.trim(),
            bar: bar && !bar.hidden ? Number(bar.getAttribute('aria-valuenow')) : null });
        };
        m.setStatus.menderyTest = true;
      } });` } });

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

    // The loader's status lines drove the bar; none of their words reached the page.
    const status = await js('return window.menderyTestStatus');
    const bars = status.map((x) => x.bar).filter((b) => b !== null);
    check(status.some((x) => /^Downloading data/.test(x.text)) && status.some((x) => x.text === ''),
          'the loader reports its progress to the page', `${status.length} status lines`);
    check(status.every((x) => x.shown === ''), 'the loader\'s status text never shows, the loading bar does',
          JSON.stringify(status.filter((x) => x.shown !== '').slice(0, 3)));
    check(bars.length > 0 && bars.every((b, i) => i === 0 || b >= bars[i - 1]) && bars[bars.length - 1] === 100,
          'the loading bar only moves forward and ends full', JSON.stringify(bars));
    check(await js("return document.getElementById('loading').hidden"), 'the loading bar is gone once the game runs');
    console.log(`web-test: status lines: ${JSON.stringify(status.map((x) => `${x.text} -> ${x.bar}`))}`);

    // The browser was sent the big files compressed (what it asked for, and what it got).
    const firstVisit = served.filter((x) => x.status === 200);
    const sent = (re) => firstVisit.find((x) => re.test(x.path));
    const big = ['js', 'wasm', 'data'].map((ext) => sent(new RegExp(`^/mendery\\.[0-9a-f]{12}\\.${ext}$`)));
    check(big.every((x) => x && x.coding !== 'identity'), 'the page\'s script, wasm and data reach the browser compressed',
          JSON.stringify(big));
    const sizes = JSON.parse(await js("return JSON.stringify(performance.getEntriesByType('resource')" +
      ".filter((e) => /mendery\\.[0-9a-f]{12}\\./.test(e.name)).map((e) => ({name: e.name.replace(/.*\\//, ''), " +
      "encoded: e.encodedBodySize, decoded: e.decodedBodySize})))"));
    check(sizes.length === 3 && sizes.every((e) => e.encoded > 0 && e.encoded < e.decoded),
          'the browser decoded fewer bytes than it received for each of them', JSON.stringify(sizes));
    const total = sizes.reduce((a, e) => a + e.encoded, 0);
    console.log(`web-test: the first visit downloaded ${(total / 1e6).toFixed(1)} MB of game for ${(sizes.reduce((a, e) => a + e.decoded, 0) / 1e6).toFixed(1)} MB`);

    // Installable: the manifest and the service worker as Chromium sees them.
    const worker = await wd('POST', `${s}/execute/async`, { args: [], script: `
      const done = arguments[arguments.length - 1];
      const timer = setTimeout(() => done({ error: 'no service worker ready within 20 s' }), 20000);
      navigator.serviceWorker.ready.then(async (reg) => {
        const w = reg.active;
        if (w.state !== 'activated') await new Promise((ok) => w.addEventListener('statechange', () => w.state === 'activated' && ok()));
        const keys = await caches.keys();
        const kept = keys.length ? (await (await caches.open(keys[0])).keys()).map((r) => r.url.replace(/.*\\//, '')) : [];
        clearTimeout(timer);
        done({ scope: reg.scope, state: w.state, script: w.scriptURL, caches: keys, kept });
      }, (e) => done({ error: String(e) }));` });
    check(!worker.error && worker.state === 'activated' && worker.scope === site, 'the service worker is registered and active',
          JSON.stringify(worker).slice(0, 300));
    const siteFiles = readdirSync(dir).filter((f) => !/\.(gz|br)$/.test(f) && f !== 'sw.js');
    const missing = siteFiles.filter((f) => !(worker.kept ?? []).includes(f));
    check(worker.caches?.length === 1 && missing.length === 0, 'the service worker keeps every file of the site',
          missing.length ? `not kept: ${missing.join(', ')}` : `${worker.kept?.length} files in ${worker.caches}`);
    const manifest = await wd('POST', `${s}/goog/cdp/execute`, { cmd: 'Page.getAppManifest', params: {} });
    check(manifest.url === `${site}manifest.webmanifest` && manifest.errors.length === 0 && /"display": "fullscreen"/.test(manifest.data),
          'Chromium finds the web app manifest and reads it without errors', `${manifest.url} ${JSON.stringify(manifest.errors)}`);
    const installable = await wd('POST', `${s}/goog/cdp/execute`, { cmd: 'Page.getInstallabilityErrors', params: {} });
    check(installable.installabilityErrors.length === 0, 'Chromium finds the page installable',
          JSON.stringify(installable.installabilityErrors));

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
    await sleep(500);

    // ---- the full screen button: a real click, the page in full screen, the game untouched ----
    const prefsBefore = JSON.stringify((await state()).prefs);
    const button = JSON.parse(await js("const b = document.getElementById('fullscreen'); const r = b.getBoundingClientRect();" +
                                       "return JSON.stringify({hidden: b.hidden, x: r.left + r.width / 2, y: r.top + r.height / 2})"));
    check(!button.hidden, 'the page offers a full screen button');
    await wd('POST', `${s}/actions`, { actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [
      { type: 'pointerMove', duration: 0, origin: 'viewport', x: Math.round(button.x), y: Math.round(button.y) },
      { type: 'pointerDown', button: 0 }, { type: 'pause', duration: 60 }, { type: 'pointerUp', button: 0 }] }] });
    await wd('DELETE', `${s}/actions`);
    await sleep(800);
    const full = JSON.parse(await js("return JSON.stringify({full: !!document.fullscreenElement, " +
                                     "hidden: document.getElementById('fullscreen').hidden})"));
    check(full.full && full.hidden, 'a click on it puts the page in full screen and hides the button', JSON.stringify(full));
    check(JSON.stringify((await state()).prefs) === prefsBefore && scene(await state()) === '1.MainMenu',
          'the click on the button does not reach the game');
    await js('return document.exitFullscreen()');
    await sleep(500);
    await wd('POST', `${s}/window/rect`, { width: 1280 + frame.w, height: 720 + frame.h });
    await sleep(500);
    check(!(await js("return document.getElementById('fullscreen').hidden")), 'out of full screen the button is back');

    // ---- offline: the server stopped, the page reloaded, the game plays from the worker's copy ----
    await new Promise((ok) => {
      server.close(ok);
      server.closeAllConnections();
    });
    server = null;
    const down = await rawGet(port, '/').then(() => false, () => true);
    check(down, 'the server is stopped');
    await wd('POST', `${s}/refresh`, {});
    st = await until((x) => scene(x) === '1.MainMenu', 60);
    check(st !== null, 'offline, a reload reaches the main menu');
    check(st && st.prefs.ConsentSet === 1, 'offline, the stored consent is still there');
    check(await js('return !!navigator.serviceWorker.controller'), 'offline, the page is served by the service worker');
    await screenshot('menu_offline.png');
    await drainConsole();
    check(consoleErrors.length === 0, 'no console errors offline either', consoleErrors.slice(0, 5).join(' | '));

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
    if (server) server.close();
  }
  console.log(`web-test: ${passes} passed, ${failures} failed`);
  process.exit(failures === 0 ? 0 : 1);
}
