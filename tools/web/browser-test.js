// The game's web page in a real browser: Debian's chromium, headless, driven
// through puppeteer-core, the page served on 127.0.0.1.
//   node browser-test.js SITE_DIR ASSETS_DIR [SCREENSHOT_DIR]
// Prints one line per check, then "N passed, M failed"; exits 1 on any
// failure. With SCREENSHOT_DIR, keeps what the player sees as PNG files.
'use strict';

const fs = require('fs');
const path = require('path');
const {serve, launch, watch, firstPicture, state, waitForState} = require('./browser.js');

const [site, assets, shots] = process.argv.slice(2);
if (!site || !assets) {
  console.error('usage: node browser-test.js SITE_DIR ASSETS_DIR [SCREENSHOT_DIR]');
  process.exit(2);
}

let passed = 0, failed = 0;
function check(ok, what, detail) {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
  return ok;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function screenshot(page, name) {
  if (!shots) return;
  fs.mkdirSync(shots, {recursive: true});
  await page.screenshot({path: path.join(shots, name + '.png')});
}

// How much of the canvas, as the browser shows it, is the title picture: the
// shown canvas is taken as a screenshot, brought back to 320 x 240 (one pixel
// of each whole-factor block) and compared in the page with the picture
// itself. The game draws the menu over rows 120 to 147 (left out) and
// darkens every other row with its scan lines, so a pixel matches when it is
// the picture's colour or that colour darkened by a fifth.
async function titleLikeness(page) {
  const canvas = await page.$('#canvas');
  const png = (await canvas.screenshot({encoding: 'base64'}));
  return page.evaluate(async (shown) => {
    const load = (src) => new Promise((ok, fail) => {
      const img = new Image();
      img.onload = () => ok(img);
      img.onerror = () => fail(new Error('cannot load ' + src.slice(0, 40)));
      img.src = src;
    });
    const pixels = (img, w, h) => {
      const c = document.createElement('canvas');
      c.width = w;
      c.height = h;
      const g = c.getContext('2d');
      g.imageSmoothingEnabled = false;
      g.drawImage(img, 0, 0, w, h);
      return g.getImageData(0, 0, w, h).data;
    };
    const shot = await load('data:image/png;base64,' + shown);
    const title = await load('/test-assets/FinalTitle.png');
    const scale = Math.round(shot.width / 320);
    const s = pixels(shot, shot.width, shot.height), t = pixels(title, 320, 240);
    // Crisp: every pixel of the picture is a block of scale x scale pixels
    // of one colour on the screen.
    let blocks = 0, solid = 0;
    for (let y = 0; y < 240; y++) {
      for (let x = 0; x < 320; x++) {
        const j = ((y * scale) * shot.width + x * scale) * 4;
        let one = true;
        for (let dy = 0; dy < scale && one; dy++) {
          for (let dx = 0; dx < scale && one; dx++) {
            const k = (((y * scale) + dy) * shot.width + x * scale + dx) * 4;
            for (let c = 0; c < 3; c++) if (s[k + c] !== s[j + c]) one = false;
          }
        }
        blocks++;
        if (one) solid++;
      }
    }
    let same = 0, all = 0;
    for (let y = 0; y < 240; y++) {
      if (y >= 118 && y < 150) continue;
      for (let x = 0; x < 320; x++) {
        const i = (y * 320 + x) * 4, j = ((y * scale) * shot.width + x * scale) * 4;
        let plain = true, darker = true;
        for (let k = 0; k < 3; k++) {
          if (Math.abs(s[j + k] - t[i + k]) > 6) plain = false;
          if (Math.abs(s[j + k] - t[i + k] * 0.8) > 6) darker = false;
        }
        all++;
        if (plain || darker) same++;
      }
    }
    return {scale, share: same / all, crisp: solid / blocks, width: shot.width, height: shot.height};
  }, png);
}

// Whether the sound SDL mixes reaches the output: an analyser hung on the
// mixer's node, its samples read for a while.
async function loudness(page, ms) {
  return page.evaluate(async (ms) => {
    const sdl = window.Module.SDL2;
    const node = sdl && sdl.audio && sdl.audio.scriptProcessorNode;
    if (!node) return {state: sdl && sdl.audioContext ? sdl.audioContext.state : 'none', peak: 0};
    const analyser = sdl.audioContext.createAnalyser();
    analyser.fftSize = 2048;
    node.connect(analyser);
    const data = new Float32Array(analyser.fftSize);
    let peak = 0;
    const until = performance.now() + ms;
    while (performance.now() < until) {
      await new Promise((r) => setTimeout(r, 40));
      analyser.getFloatTimeDomainData(data);
      for (const v of data) peak = Math.max(peak, Math.abs(v));
    }
    node.disconnect(analyser);
    return {state: sdl.audioContext.state, peak};
  }, ms);
}

async function hold(page, key, ms) {
  await page.keyboard.down(key);
  await sleep(ms);
  await page.keyboard.up(key);
}

async function main() {
  const server = await serve({'/': site, '/test-assets/': assets});
  const {browser, close} = await launch();
  const problems = [];
  try {
    const page = await browser.newPage();
    watch(page, problems, 'page');
    await page.setViewport({width: 800, height: 600});
    const started = Date.now();
    await page.goto(server.url, {waitUntil: 'load'});
    const shownAt = await firstPicture(page);
    check(true, 'first picture drawn', `${Math.round(shownAt)} ms after the navigation began ` +
      `(${Date.now() - started} ms in all)`);

    let s = await state(page);
    check(s.screen === 'title' && !s.started && s.paused, 'the title waits behind the start overlay',
      JSON.stringify(s));
    const overlay = await page.$eval('#overlay', (e) => !e.hidden && getComputedStyle(e).display !== 'none');
    const warning = await page.$eval('#overlay', (e) => e.textContent);
    check(overlay && /Photosensitivity warning/.test(warning) && /flickers/.test(warning),
      'the overlay shows the photosensitivity warning before play');
    await screenshot(page, '1-overlay');

    // Any key starts; that key is not the game's.
    await page.keyboard.press('Shift');
    s = await waitForState(page, (x) => x.started && !x.paused && x.frame > 10, 5000, 'the game starts');
    check(s.screen === 'title', 'a key starts the game on the title', JSON.stringify(s));
    const hidden = await page.$eval('#overlay', (e) => e.hidden);
    check(hidden, 'the overlay is gone');

    const sizes = await page.$eval('#canvas', (c) => ({w: c.width, h: c.height, cssW: c.getBoundingClientRect().width,
      cssH: c.getBoundingClientRect().height, render: getComputedStyle(c).imageRendering}));
    await sleep(300);
    const title = await titleLikeness(page);
    check(sizes.w === 320 && sizes.h === 240 && sizes.cssW === 640 && sizes.cssH === 480 && title.crisp === 1,
      'the picture is 320 x 240 shown at 2x, every pixel a solid 2 x 2 block',
      `${JSON.stringify(sizes)}, ${(100 * title.crisp).toFixed(2)} % solid blocks`);
    check(title.scale === 2 && title.share > 0.97, 'the title picture is drawn',
      `${(100 * title.share).toFixed(1)} % of the pixels outside the menu match FinalTitle.png (${title.width}x${title.height})`);
    await screenshot(page, '2-title');

    await page.keyboard.press('Enter');
    s = await waitForState(page, (x) => x.screen === 'intro', 3000, 'Enter leads to the intro');
    check(true, 'Enter leads to the intro');
    await sleep(800);
    await screenshot(page, '3-intro');
    s = await waitForState(page, (x) => x.screen === 'level' && x.frame > 0, 6000, 'the intro leads into the level');
    check(true, 'the intro leads into the level', `frame ${s.frame}`);
    await sleep(400);

    // Arrow keys move the dragon (which drifts a little after a key is let
    // go: each position is read once it has come to rest).
    const moves = [['ArrowRight', 'dragonX', 1], ['ArrowDown', 'dragonY', 1], ['ArrowUp', 'dragonY', -1],
      ['ArrowLeft', 'dragonX', -1]];
    for (const [key, axis, sign] of moves) {
      const before = await state(page);
      await hold(page, key, 400);
      await sleep(600);
      const after = await state(page);
      check(sign * (after[axis] - before[axis]) > 10, `${key} moves the dragon`,
        `${axis} ${before[axis]} -> ${after[axis]}`);
    }

    // Space breathes fire: flames on the screen while it is held.
    await page.keyboard.down('Space');
    let flames = 0;
    for (let i = 0; i < 10; i++) {
      await sleep(50);
      flames = Math.max(flames, (await state(page)).shots);
    }
    check(flames > 0, 'Space breathes fire', `${flames} flames at most`);
    await screenshot(page, '4-level');

    // F11 and the button take the page to the full screen and back; the
    // game plays on.
    const full = () => page.evaluate(() => document.fullscreenElement !== null);
    const frameBefore = (await state(page)).frame;
    await page.keyboard.press('F11');
    await sleep(300);
    const inF11 = await full();
    await page.keyboard.press('F11');
    await sleep(300);
    const outF11 = !(await full());
    await page.click('#fullscreen');
    await sleep(300);
    const inButton = await full();
    await page.click('#fullscreen');
    await sleep(300);
    const outButton = !(await full());
    const played = await state(page);
    check(inF11 && outF11 && inButton && outButton && played.screen === 'level' && played.frame > frameBefore,
      'F11 and the button go full screen and back',
      `F11 in ${inF11}, out ${outF11}; button in ${inButton}, out ${outButton}; ${played.screen} frame ${played.frame}`);

    const sound = await loudness(page, 1200);
    check(sound.state === 'running' && sound.peak > 0.01, 'the sound runs and is mixed after the key presses',
      `audio context ${sound.state}, peak ${sound.peak.toFixed(3)}`);

    // Play on as the weave bot of the golden replays does (fire held,
    // near the left edge, up and down) until GAME OVER; a score above the
    // (empty) best is a record, and it must be in the browser's store after
    // a reload. A game that ends with nothing scored is played again.
    const kept = page.evaluate(() => new Promise((r) => window.Module.zavokStore.listen((w) => {
      if (w === 'kept') r(true);
    })));
    for (let game = 1; ; game++) {
      await hold(page, 'ArrowLeft', 500);
      await page.keyboard.down('Space');
      let weave = 0;
      const end = Date.now() + 180000;
      for (;;) {
        s = await state(page);
        if (s.screen === 'gameover' || Date.now() > end) break;
        await hold(page, weave++ % 2 ? 'ArrowUp' : 'ArrowDown', 1400);
      }
      await page.keyboard.up('Space');
      if (s.screen !== 'gameover' || s.score > 0 || game === 3) break;
      await sleep(300);
      await page.keyboard.press('Space');  // back to the title
      await waitForState(page, (x) => x.screen === 'title', 3000, 'Space leaves GAME OVER');
      await page.keyboard.press('Enter');
      await waitForState(page, (x) => x.screen === 'level', 8000, 'a new game');
    }
    check(s.screen === 'gameover' && s.score > 0 && s.best === s.score, 'GAME OVER with a record',
      JSON.stringify(s));
    await screenshot(page, '5-gameover');
    const keptInTime = await Promise.race([kept, sleep(5000).then(() => false)]);
    check(keptInTime, 'the record is kept in the browser');

    await page.reload({waitUntil: 'load'});
    await firstPicture(page);
    const reread = await page.evaluate(() => window.Module.zavokStore.best());
    check(reread === s.score, 'the record is there after a reload', `Scores.dat holds ${reread}, the record was ${s.score}`);

    // Two tabs: each its own copy of the folder. The second tab, opened now,
    // keeps a lower record after the first kept a higher one; and both keep
    // at the same moment. The higher record stays every time.
    const other = await browser.newPage();
    watch(other, problems, 'second tab');
    await other.goto(server.url, {waitUntil: 'load'});
    await firstPicture(other);
    const base = s.score;
    await page.evaluate((v) => window.Module.zavokStore.keep(v), base + 500);
    await other.evaluate((v) => window.Module.zavokStore.keep(v), base + 200);
    const afterStale = await other.evaluate(() => window.Module.zavokStore.best());
    check(afterStale === base + 500, 'a tab that read the best score earlier keeps no lower record over a higher one',
      `${afterStale}, want ${base + 500}`);
    await Promise.all([page.evaluate((v) => window.Module.zavokStore.keep(v), base + 900),
      other.evaluate((v) => window.Module.zavokStore.keep(v), base + 700)]);
    await other.reload({waitUntil: 'load'});
    await firstPicture(other);
    const afterBoth = await other.evaluate(() => window.Module.zavokStore.best());
    check(afterBoth === base + 900, 'two tabs keeping records at once leave the higher', `${afterBoth}, want ${base + 900}`);
    await other.close();

    // A hidden tab holds the game and its sound; shown again, it goes on.
    // (A headless browser hides no tab by itself: the page is told so as
    // the browser tells it.)
    await page.bringToFront();
    await page.keyboard.press('Shift');
    await waitForState(page, (x) => x.started && !x.paused, 5000, 'the reloaded game starts');
    await page.evaluate(() => {
      Object.defineProperty(document, 'hidden', {configurable: true, get: () => true});
      document.dispatchEvent(new Event('visibilitychange'));
    });
    const held = await state(page);
    await sleep(300);
    const stillHeld = await state(page);
    check(held.paused && stillHeld.frame === held.frame, 'a hidden tab holds the game',
      `paused ${held.paused}, frame ${held.frame} -> ${stillHeld.frame}`);
    await page.evaluate(() => {
      Object.defineProperty(document, 'hidden', {configurable: true, get: () => false});
      document.dispatchEvent(new Event('visibilitychange'));
    });
    const going = await waitForState(page, (x) => !x.paused && x.frame > stillHeld.frame + 5, 3000,
      'the game goes on when shown');
    check(true, 'shown again, the game goes on', `frame ${going.frame}`);
    await page.close();

    // A phone: the title fits at 1x (CSS pixels) and is drawn.
    const phone = await browser.newPage();
    watch(phone, problems, 'phone');
    await phone.setViewport({width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
    await phone.goto(server.url, {waitUntil: 'load'});
    await firstPicture(phone);
    await screenshot(phone, '6-phone-overlay');
    await phone.tap('#message');
    await waitForState(phone, (x) => x.started && !x.paused, 5000, 'a tap starts the game');
    await sleep(300);
    const fits = await phone.$eval('#canvas', (c) => {
      const r = c.getBoundingClientRect();
      return {left: r.left, right: r.right, top: r.top, bottom: r.bottom, w: r.width, h: r.height};
    });
    const phoneTitle = await titleLikeness(phone);
    check(fits.left >= 0 && fits.right <= 360 && fits.top >= 0 && fits.bottom <= 640 && fits.w === 320 &&
      phoneTitle.share > 0.97 && phoneTitle.crisp === 1, 'a phone shows the whole title, tapped to start',
    `canvas ${JSON.stringify(fits)}, ${(100 * phoneTitle.share).toFixed(1)} % of the title matches`);
    await screenshot(phone, '7-phone-title');
    await phone.close();
  } catch (e) {
    check(false, 'the run', e.stack || String(e));
  } finally {
    await close();
    server.close();
  }
  check(problems.length === 0, 'no page errors, no console errors', problems.join('\n  '));
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}

main();
