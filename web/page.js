// The page around the game: the picture scaled by whole factors to fit the
// window, the press-to-start overlay (a gesture is what lets the browser
// start the sound), full screen, pause when the tab is hidden.
//
// Not yet joined to the game: once the game runs one frame per call, the
// overlay's start() hands over to it and the hooks below drive it.
'use strict';

(function () {
  const kWidth = 320, kHeight = 240;
  const canvas = document.getElementById('canvas');
  const overlay = document.getElementById('overlay');

  // The largest whole factor that fits, at least 1 (a phone shows 1x).
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const room = Math.min(window.innerWidth * ratio / kWidth, window.innerHeight * ratio / kHeight);
    const scale = Math.max(1, Math.floor(room));
    canvas.style.width = (kWidth * scale / ratio) + 'px';
    canvas.style.height = (kHeight * scale / ratio) + 'px';
  }
  window.addEventListener('resize', fit);
  fit();

  const page = {started: false, paused: false, onStart: null, onPause: null};
  window.zavokPage = page;

  function start() {
    if (page.started) return;
    page.started = true;
    overlay.hidden = true;
    canvas.focus();
    if (page.onStart) page.onStart();
  }
  overlay.addEventListener('click', start);
  overlay.addEventListener('touchend', start);
  window.addEventListener('keydown', function (e) {
    if (e.key === 'F11') {
      e.preventDefault();
      toggleFullscreen();
      return;
    }
    if (!page.started) {
      e.preventDefault();
      start();
    }
  });

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(function () {});
  }
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);

  document.addEventListener('visibilitychange', function () {
    page.paused = document.hidden;
    if (page.onPause) page.onPause(page.paused);
  });
})();
