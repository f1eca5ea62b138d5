// pindol's page: the tap that unlocks sound and asks for full screen and landscape, and the messages the page shows.
(function () {
  'use strict';
  var ja = (navigator.language || '').toLowerCase().indexOf('ja') === 0;
  var words = ja ? {
    loading: '読み込み中…',
    start: 'タップしてスタート',
    startSub: '音が出ます',
    turn: '横向きにしてください',
    refused: 'pindol は別のタブかウィンドウで開いています。そちらを閉じてから、このページを読み込み直してください。',
    failed: 'pindol を始められませんでした。ページを読み込み直してください。',
    ended: '遊んでくれてありがとう！ 読み込み直すと、また遊べます。',
    copied: 'コピーしました',
  } : {
    loading: 'Loading…',
    start: 'Tap to start',
    startSub: 'with sound',
    turn: 'Turn your phone sideways to play',
    refused: 'pindol is already open in another tab or window. Close it, then reload this page to play here.',
    failed: 'pindol could not start. Reload the page to try again.',
    ended: 'Thanks for playing! Reload the page to play again.',
    copied: 'Copied to the clipboard',
  };
  var $ = function (id) { return document.getElementById(id); };
  var show = function (id, on) { $(id).hidden = !on; };
  var text = function (id, t) { $(id).textContent = t; };
  document.documentElement.lang = ja ? 'ja' : 'en';
  text('loading-text', words.loading);
  text('start-text', words.start);
  text('start-sub', words.startSub);
  text('turn-text', words.turn);

  var message = function (t) {
    show('loading', false);
    show('start', false);
    text('message-text', t);
    show('message', true);
  };

  // The first tap: the browser lets sound play only after one, and full screen and the
  // orientation lock are asked for with it (refused quietly where the browser does not allow them).
  var unlock = function (event) {
    if (event) event.preventDefault();
    show('start', false);
    var sdl = window.Module && Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state !== 'running') sdl.audioContext.resume().catch(function () {});
    var root = document.documentElement;
    var full = root.requestFullscreen || root.webkitRequestFullscreen;
    if (full && !document.fullscreenElement) {
      try {
        var p = full.call(root, { navigationUI: 'hide' });
        if (p && p.then) {
          p.then(function () {
            if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(function () {});
          }, function () {});
        }
      } catch (e) { /* not allowed here */ }
    }
  };
  $('start').addEventListener('click', unlock);
  $('start').addEventListener('touchend', unlock);

  window.PindolPage = {
    started: function (ok) {
      show('loading', false);
      if (!ok) { message(words.failed); return; }
      show('start', true);
    },
    refused: function () { message(words.refused); window.PindolPage.wasRefused = true; },
    ended: function () { message(words.ended); },
    toast: function (what) {
      text('toast', words[what] || what);
      show('toast', true);
      setTimeout(function () { show('toast', false); }, 2000);
    },
    unlock: unlock,
    wasRefused: false,
  };
  window.addEventListener('error', function (e) {
    if (window.Module && !Module.pindolRunning && !window.PindolPage.wasRefused) message(words.failed);
  });
})();
