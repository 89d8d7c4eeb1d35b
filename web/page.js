// The page around the game: the picture scaled by whole factors to fit the
// window, the press-to-start overlay (a gesture is what lets the browser
// start the sound), full screen, the game held while the tab is hidden.
//
// The game (zavok.js, loaded after this) draws its first picture behind the
// overlay and waits; a key or a tap starts it. `?replay=URL` plays a replay
// instead of the player's input (the page's tests measure with one), and
// `?steady` draws the flickering sky with one steady tint, as the desktop's
// --reduce-flashing does.
'use strict';

(function () {
  const kWidth = 320, kHeight = 240;
  const canvas = document.getElementById('canvas');
  const overlay = document.getElementById('overlay');
  const message = document.getElementById('message');
  const steady = document.getElementById('steady');
  const storeLine = document.getElementById('store');
  const query = new URLSearchParams(window.location.search);

  // The largest whole factor of device pixels that fits, at least 1 (a
  // phone shows 1x); the canvas keeps its 320 x 240 pixels and the browser
  // scales them without smoothing.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const room = Math.min(window.innerWidth * ratio / kWidth, window.innerHeight * ratio / kHeight);
    const scale = Math.max(1, Math.floor(room));
    canvas.style.width = (kWidth * scale / ratio) + 'px';
    canvas.style.height = (kHeight * scale / ratio) + 'px';
    page.scale = scale;
  }

  const page = {
    started: false, shown: false, ended: false, failed: '', scale: 1,
    shownAt: 0,  // performance.now() when the first picture was drawn
    // What the game reports: 'shown' (its first picture), 'ended' (the
    // player left), 'failed' (with the reason).
    onGame: function (what, detail) {
      if (what === 'shown') {
        page.shown = true;
        page.shownAt = performance.now();
        message.textContent = 'Press any key or tap to start';
      } else if (what === 'ended') {
        page.ended = true;
        showOverlay('Thanks for playing. Press any key or tap to play again');
      } else if (what === 'failed') {
        page.failed = detail;
        showOverlay('The game could not go on: ' + detail);
        console.error('zavok: ' + detail);
      }
    },
    // What the game's state is now (for the page's tests).
    state: function () {
      return window.Module && Module.calledRun ? JSON.parse(Module.UTF8ToString(Module._zavok_state())) : {};
    },
  };
  window.zavokPage = page;

  // What the browser's store tells: a failure or a repair shows as a line
  // at the foot of the page; a failure's line goes once the store works
  // again.
  let storeFailing = false;
  function onStore(what, line) {
    if (line) {
      storeLine.textContent = line;
      storeLine.hidden = false;
      storeFailing = what === 'failed';
    } else if (storeFailing && (what === 'kept' || what === 'refreshed')) {
      storeLine.hidden = true;
      storeFailing = false;
    }
  }

  window.addEventListener('resize', fit);
  fit();

  function showOverlay(text) {
    message.textContent = text;
    overlay.hidden = false;
  }

  try {
    steady.checked = window.localStorage.getItem('zavok-steady') === '1' || query.has('steady');
  } catch (e) {
    steady.checked = query.has('steady');
  }

  function audioContext() {
    return window.Module && Module.SDL2 ? Module.SDL2.audioContext : null;
  }

  function start() {
    if (page.ended) {
      window.location.reload();
      return;
    }
    if (page.started || !page.shown) return;
    page.started = true;
    overlay.hidden = true;
    try {
      window.localStorage.setItem('zavok-steady', steady.checked ? '1' : '0');
    } catch (e) {
      // A page without storage just asks again next time.
    }
    // This gesture is the one the browser lets the sound start with.
    const audio = audioContext();
    if (audio && audio.state !== 'running') audio.resume();
    canvas.focus();
    Module._zavok_start(steady.checked ? 1 : 0);
  }
  overlay.addEventListener('click', function (e) {
    if (e.target !== steady && e.target.tagName !== 'LABEL') start();
  });
  overlay.addEventListener('touchend', function (e) {
    if (e.target === steady || e.target.tagName === 'LABEL') return;
    e.preventDefault();
    start();
  });

  // Ahead of the game's own key handling (which listens on the window, in
  // the bubbling phase): F11 is the page's full screen, and the key that
  // starts the game is not also a key of the game.
  window.addEventListener('keydown', function (e) {
    if (e.key === 'F11') {
      e.preventDefault();
      e.stopImmediatePropagation();
      toggleFullscreen();
      return;
    }
    if (!page.started || page.ended) {
      if (e.key === 'Tab' || e.ctrlKey || e.altKey || e.metaKey) return;
      e.preventDefault();
      e.stopImmediatePropagation();
      start();
    }
  }, true);
  window.addEventListener('keyup', function (e) {
    if (e.key === 'F11') e.stopImmediatePropagation();
  }, true);

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(function () {});
  }
  document.getElementById('fullscreen').addEventListener('click', function (e) {
    e.stopPropagation();
    toggleFullscreen();
    canvas.focus();
  });

  // A hidden tab stops drawing anyway; the game also stands still and
  // silent then, and what another tab kept meanwhile is read in on return.
  document.addEventListener('visibilitychange', function () {
    if (!window.Module || !Module.calledRun) return;
    Module._zavok_hidden(document.hidden ? 1 : 0);
    if (!document.hidden) Module.zavokStore.refresh();
  });

  // The game's WebGL context, made here first so that what it drew stays
  // in the canvas after the browser has shown it (the paused display reads
  // it back); the game's own request gets this one.
  canvas.getContext('webgl', {alpha: false, depth: false, stencil: false, antialias: false,
    preserveDrawingBuffer: true});

  const args = [];
  if (query.has('steady')) args.push('--reduce-flashing');
  window.Module = {
    canvas: canvas,
    arguments: args,
    preRun: [function () {
      Module.zavokStore.listen(onStore);
    }, function () {
      const replay = query.get('replay');
      if (!replay) return;
      // The replay is fetched before the game starts.
      Module.addRunDependency('replay');
      fetch(replay).then(function (r) {
        if (!r.ok) throw new Error(replay + ': ' + r.status);
        return r.text();
      }).then(function (text) {
        Module.FS.writeFile('/replay.txt', text);
        args.push('--replay', '/replay.txt');
        Module.removeRunDependency('replay');
      }).catch(function (error) {
        page.onGame('failed', 'cannot read the replay ' + error.message);
      });
    }],
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
  };
})();
