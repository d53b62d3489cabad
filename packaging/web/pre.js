// Runs inside the game's module before main: the data folder kept in IndexedDB, and the hooks the game
// and the page call.
var menderyDataDir = '/data';
Module['arguments'] = Module['arguments'] || ['--data-dir', menderyDataDir];
Module['menderyStore'] = false;

Module['menderyLog'] = function (level, text) {
  if (level >= 2) {
    console.error(text);
    Module['menderyError'](text);
  } else if (level === 1) {
    console.warn(text);
  } else {
    console.log(text);
  }
};

Module['menderyError'] = function (text) {
  if (typeof document === 'undefined') return;
  var box = document.getElementById('error');
  if (!box) return;
  var line = document.createElement('div');
  line.textContent = text;
  box.appendChild(line);
  box.hidden = false;
};

Module['menderyClosed'] = function () {
  var box = typeof document !== 'undefined' && document.getElementById('message');
  if (!box) return;
  box.textContent = 'Mendery has closed. Reload the page to play again.';
  box.hidden = false;
};

// FS.syncfs copies the whole mounted folder; one at a time, and one more if a commit came in meanwhile.
(function () {
  var flushing = false;
  var again = false;
  Module['menderyFlush'] = function () {
    if (!Module['menderyStore']) return;
    if (flushing) {
      again = true;
      return;
    }
    flushing = true;
    FS.syncfs(false, function (err) {
      flushing = false;
      if (err) Module['menderyError']('Progress could not be saved: ' + (err.message || err));
      if (again) {
        again = false;
        Module['menderyFlush']();
      }
    });
  };
})();

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir(menderyDataDir);
  var fresh = function (why) {
    Module['menderyError']('Saved progress cannot be opened (' + why + '): starting fresh, and this visit will not be kept.');
  };
  try {
    if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('this browser keeps no IndexedDB');
    FS.mount(IDBFS, {}, menderyDataDir);
  } catch (e) {
    fresh(e && e.message ? e.message : e);
    return;
  }
  addRunDependency('mendery-data');
  FS.syncfs(true, function (err) {
    if (err) {
      try {
        FS.unmount(menderyDataDir);
      } catch (e) {}
      fresh(err.message || err);
    } else {
      Module['menderyStore'] = true;
    }
    removeRunDependency('mendery-data');
  });
});
