// The page's side of the game, run before the game's module: the save's lock, its IndexedDB file system and syncs, links and sharing.
//
// The save lives in /save, an IndexedDB file system (IDBFS). It is loaded before the game
// starts and written back whenever a frame ends with a changed file under /save (the store's
// commits, the game service and notification files), when the page is hidden and when it goes
// away. One page at a time may hold it: a second tab on the same save is refused, as a second
// copy of the game is on the desktop, since both would write the same store.
(function () {
  'use strict';
  var SAVE = '/save';
  var LOCK = 'pindol-save';
  var page = window.PindolPage || {};
  var mounted = false, dirty = false, syncing = false;
  Module.pindolSyncs = 0; // syncs finished, for tests that must know a commit is on disk
  Module.pindolSaveError = null;

  Module.canvas = document.getElementById('canvas');
  Module.pindolCanvasSize = function () {
    return [Math.max(1, window.innerWidth | 0), Math.max(1, window.innerHeight | 0)];
  };
  // The online battle's relay, "HOST:PORT" of its WebSocket front: the page's relay= parameter,
  // else the page's own host at port 5057; relay=off (or an empty one) means none, and the VS
  // button then says that online play needs the desktop game.
  Module.pindolRelay = function () {
    var given = new URLSearchParams(location.search).get('relay');
    if (given === null) return location.hostname ? location.hostname + ':5057' : '';
    return given === 'off' ? '' : given;
  };
  Module.print = function (text) { console.log(text); };
  Module.printErr = function (text) { console.warn(text); };

  // --- one page on the save at a time
  function webLock() {
    return new Promise(function (resolve) {
      // A reloading tab's old page may still be letting go: ask again for a moment first.
      var attempt = function (left) {
        navigator.locks.request(LOCK, { ifAvailable: true }, function (lock) {
          if (!lock) {
            if (left > 0) setTimeout(function () { attempt(left - 1); }, 250);
            else resolve(false);
            return undefined;
          }
          resolve(true);
          return new Promise(function () {}); // held for as long as the page lives
        });
      };
      attempt(6);
    });
  }

  // Without Web Locks (a page served over plain http from another machine): a heartbeat in
  // localStorage, refreshed every second and given up when the page goes away.
  function heartbeatLock() {
    var me = String(Math.random()).slice(2) + Date.now();
    var stale = 3000;
    var read = function () {
      try { return JSON.parse(localStorage.getItem(LOCK) || 'null'); } catch (e) { return null; }
    };
    var beat = function () { localStorage.setItem(LOCK, JSON.stringify({ id: me, at: Date.now() })); };
    return new Promise(function (resolve) {
      var deadline = Date.now() + stale + 500;
      var check = function () {
        var owner = read();
        if (!owner || owner.id === me || Date.now() - owner.at > stale) {
          beat();
          setInterval(function () {
            var o = read();
            if (!o || o.id === me) beat();
          }, 1000);
          window.addEventListener('pagehide', function () {
            var o = read();
            if (o && o.id === me) localStorage.removeItem(LOCK);
          });
          resolve(true);
        } else if (Date.now() < deadline) {
          setTimeout(check, 250);
        } else {
          resolve(false);
        }
      };
      try { check(); } catch (e) { resolve(true); } // no localStorage at all: nothing to share with
    });
  }

  function acquireSave() {
    return navigator.locks && navigator.locks.request ? webLock() : heartbeatLock();
  }

  // --- the save's file system
  function underSave(path) { return typeof path === 'string' && (path === SAVE || path.indexOf(SAVE + '/') === 0); }

  // Every way a file under /save changes marks the save for the next sync.
  function trackWrites() {
    var wrap = function (name, pathOf) {
      var original = FS[name];
      FS[name] = function () {
        if (mounted && underSave(pathOf.apply(null, arguments))) dirty = true;
        return original.apply(FS, arguments);
      };
    };
    wrap('write', function (stream) { return stream && stream.path; });
    wrap('rename', function (from) { return from; });
    wrap('unlink', function (path) { return path; });
    wrap('rmdir', function (path) { return path; });
    wrap('truncate', function (path) { return typeof path === 'string' ? path : ''; });
    wrap('ftruncate', function (fd) { var s = FS.getStream(fd); return s && s.path; });
    wrap('mkdir', function (path) { return path; });
  }

  // Copies the changed files to IndexedDB; one sync at a time, the next frame starts another.
  Module.pindolSyncSave = function (force) {
    if (!mounted || syncing || !(dirty || force)) return;
    dirty = false;
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) {
        dirty = true; // tried again at the next frame
        Module.pindolSaveError = String(err);
        console.error('pindol: the save could not be written to the browser\'s storage: ' + err);
      } else {
        Module.pindolSaveError = null;
      }
      Module.pindolSyncs++;
    });
  };
  Module.pindolSavePending = function () { return dirty || syncing; };

  Module.preRun = [].concat(Module.preRun || []);
  Module.preRun.push(function () {
    addRunDependency('pindol-save');
    acquireSave().then(function (ok) {
      if (!ok) {
        // The game never starts on this page; the other one keeps the save.
        if (page.refused) page.refused();
        return;
      }
      FS.mkdir(SAVE);
      FS.mount(IDBFS, {}, SAVE);
      FS.syncfs(true, function (err) {
        if (err) console.error('pindol: the saved game could not be read from the browser\'s storage: ' + err);
        mounted = true;
        trackWrites();
        removeRunDependency('pindol-save');
      });
    });
  });

  // --- the page coming and going
  document.addEventListener('visibilitychange', function () {
    if (Module._pindol_set_visible && Module.calledRun) Module._pindol_set_visible(document.hidden ? 0 : 1);
    Module.pindolSyncSave(true);
  });
  window.addEventListener('pagehide', function () {
    if (Module._pindol_set_visible && Module.calledRun) Module._pindol_set_visible(0);
    Module.pindolSyncSave(true);
  });

  // --- what the game's host services ask of the browser
  Module.pindolOpenUrl = function (url) {
    var w = window.open(url, '_blank', 'noopener,noreferrer');
    if (!w) console.log('pindol: the browser kept a new tab from opening for ' + url);
  };
  Module.pindolShare = function (text) {
    if (navigator.share) {
      navigator.share({ text: text }).catch(function (e) { console.log('pindol: sharing was not done: ' + e); });
    } else if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(text).then(function () {
        if (page.toast) page.toast('copied');
      }, function (e) { console.log('pindol: the text could not be copied: ' + e); });
    } else {
      console.log('pindol: nothing to share with in this browser');
    }
  };
  Module.pindolStarted = function (ok) {
    Module.pindolStartedAt = performance.now(); // the game launched: the intro's first frame is next
    Module.pindolRunning = ok;
    if (page.started) page.started(ok);
  };
  Module.pindolEnded = function () {
    Module.pindolRunning = false;
    if (page.ended) page.ended();
  };
})();
