// Figures of the web page in headless chromium (docs/performance.md):
//   node measure.js SITE_DIR REPLAYS_DIR [LOADS]
// the files' sizes (and gzipped), the time from the start of the page's
// navigation to the game's first picture (LOADS loads, 5 unless given), and
// the golden win replay played in the page: the frames a second and the
// intervals between frames, over the whole replay and over its busiest
// 3,600 frames (1371 to 4970, as bench/peers.sh takes them).
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const {serve, launch, watch, firstPicture, state, waitForState} = require('./browser.js');

const [site, replays, loadsArg] = process.argv.slice(2);
const loads = Number(loadsArg || 5);
const kFirst = 1371, kLast = 4970, kEnd = 7743;

// CPU time (ms) the browser's processes have used so far: the browser's own
// and all its children (the page's renderer, the GPU process that runs
// SwiftShader, the audio service).
function browserCpuMs(rootPid) {
  const tick = 100;  // USER_HZ on Linux
  const stats = [];
  for (const d of fs.readdirSync('/proc')) {
    if (!/^[0-9]+$/.test(d)) continue;
    try {
      const text = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
      const f = text.slice(text.lastIndexOf(')') + 2).split(' ');
      stats.push({pid: Number(d), ppid: Number(f[1]), cpu: Number(f[11]) + Number(f[12])});
    } catch (e) {
      // gone meanwhile
    }
  }
  const ours = new Set([rootPid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const p of stats) {
      if (!ours.has(p.pid) && ours.has(p.ppid)) {
        ours.add(p.pid);
        grew = true;
      }
    }
  }
  return stats.filter((p) => ours.has(p.pid)).reduce((a, p) => a + p.cpu, 0) * 1000 / tick;
}

function quantile(sorted, q) {
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

function summary(intervals) {
  const s = [...intervals].sort((a, b) => a - b);
  const late = intervals.filter((d) => d > 20).length;
  return `median ${quantile(s, 0.5).toFixed(2)} ms, p99 ${quantile(s, 0.99).toFixed(2)} ms, worst ` +
    `${s[s.length - 1].toFixed(1)} ms, ${late} of ${intervals.length} over 20 ms`;
}

async function main() {
  let total = 0, totalGz = 0;
  for (const f of fs.readdirSync(site).sort()) {
    const bytes = fs.readFileSync(path.join(site, f));
    const gz = zlib.gzipSync(bytes, {level: 9}).length;
    total += bytes.length;
    totalGz += gz;
    console.log(`size ${f}: ${bytes.length} bytes, ${gz} gzipped`);
  }
  console.log(`size in all: ${total} bytes, ${totalGz} gzipped`);

  const server = await serve({'/': site, '/replays/': replays});
  const {browser, close} = await launch();
  const browserPid = browser.process().pid;
  const problems = [];
  try {
    const times = [];
    for (let i = 0; i < loads; i++) {
      const page = await browser.newPage();
      watch(page, problems, 'load');
      await page.goto(server.url, {waitUntil: 'load'});
      times.push(await firstPicture(page));
      await page.close();
    }
    console.log(`first picture after the navigation began: ${times.map((t) => Math.round(t)).join(', ')} ms` +
      ` (median ${Math.round([...times].sort((a, b) => a - b)[Math.floor(times.length / 2)])} ms)`);

    const page = await browser.newPage();
    watch(page, problems, 'replay');
    await page.setViewport({width: 800, height: 600});
    await page.goto(`${server.url}?replay=/replays/win.txt`, {waitUntil: 'load'});
    await firstPicture(page);
    // Every animation frame: when it came and how many frames the game had made.
    await page.evaluate(() => {
      window.zavokFrames = [];
      const tick = (t) => {
        window.zavokFrames.push(t, window.Module._zavok_frames(), window.Module._zavok_work_ms());
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
    await page.keyboard.press('Shift');
    // The browser's CPU time over the busiest stretch.
    const cpuAt = async (frame) => {
      const s = await waitForState(page, (x) => x.frame >= frame || x.over, 400000, `frame ${frame}`);
      return {frame: s.frame, cpu: browserCpuMs(browserPid)};
    };
    const from = await cpuAt(kFirst), to = await cpuAt(kLast);
    const end = await waitForState(page, (s) => s.frame >= kEnd + 30 || s.over, 400000, 'the win replay');
    console.log(`the win replay in the page: ${JSON.stringify(end)}`);
    const rec = await page.evaluate(() => window.zavokFrames);
    // The time each game frame was made: the animation frame that made it.
    // (Three numbers an animation frame: its time, the game's frames so
    // far, what the last game frame took.)
    const at = new Map(), work = new Map();
    let animation = 0, idle = 0;
    for (let i = 3; i < rec.length; i += 3) {
      animation++;
      if (rec[i + 1] === rec[i - 2]) idle++;
      for (let f = rec[i - 2] + 1; f <= rec[i + 1]; f++) at.set(f, rec[i]);
      work.set(rec[i + 1], rec[i + 2]);
    }
    const stretch = (a, b) => {
      const intervals = [], works = [];
      for (let f = a + 1; f <= b; f++) {
        intervals.push(at.get(f) - at.get(f - 1));
        if (work.has(f)) works.push(work.get(f));
      }
      const fps = (b - a) / ((at.get(b) - at.get(a)) / 1000);
      const w = works.sort((x, y) => x - y);
      return `${fps.toFixed(2)} frames a second; intervals ${summary(intervals)}; a frame's work ` +
        `median ${quantile(w, 0.5).toFixed(2)} ms, p99 ${quantile(w, 0.99).toFixed(2)} ms`;
    };
    console.log(`whole replay (frames 10 to ${kEnd}): ${stretch(10, kEnd)}`);
    console.log(`busiest 3,600 frames (${kFirst} to ${kLast}): ${stretch(kFirst, kLast)}`);
    console.log(`animation frames: ${animation}, of them without a game frame: ${idle}`);
    console.log(`the browser's CPU time over frames ${from.frame} to ${to.frame}: ` +
      `${((to.cpu - from.cpu) / (to.frame - from.frame)).toFixed(2)} ms a frame (all its processes)`);
    await page.close();

    // For comparison, the browser alone: a bare page of the same size, a
    // 320 x 240 WebGL canvas shown at 2x and cleared every animation frame.
    const bare = await browser.newPage();
    await bare.setViewport({width: 800, height: 600});
    await bare.setContent(`<body style="margin:0;background:#000;display:flex;align-items:center;
      justify-content:center;height:100vh"><canvas width="320" height="240"
      style="width:640px;height:480px;image-rendering:pixelated"></canvas></body>`);
    const seconds = 30;
    const before = browserCpuMs(browserPid);
    const frames = await bare.evaluate((seconds) => new Promise((done) => {
      const g = document.querySelector('canvas').getContext('webgl');
      let n = 0;
      const end = performance.now() + seconds * 1000;
      const tick = (t) => {
        g.clearColor((n % 60) / 60, 0.2, 0.4, 1);
        g.clear(g.COLOR_BUFFER_BIT);
        n++;
        if (t < end) requestAnimationFrame(tick);
        else done(n);
      };
      requestAnimationFrame(tick);
    }), seconds);
    console.log(`a bare page, ${seconds} s: ${(frames / seconds).toFixed(2)} animation frames a second, ` +
      `the browser's CPU time ${((browserCpuMs(browserPid) - before) / frames).toFixed(2)} ms a frame`);
    await bare.close();
  } finally {
    await close();
    server.close();
  }
  if (problems.length) console.log(`problems:\n  ${problems.join('\n  ')}`);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
