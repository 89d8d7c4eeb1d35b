// What the browser test and the page measurements share: a static server on
// 127.0.0.1 and Debian's chromium driven through puppeteer-core (which
// downloads no browser of its own).
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.png': 'image/png', '.txt': 'text/plain; charset=utf-8',
};

// Serves each folder of `mounts` ({'/': dir, '/replays/': dir}) on
// 127.0.0.1 at a free port; resolves to {url, close}.
function serve(mounts) {
  const server = http.createServer((req, res) => {
    const url = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    const prefix = Object.keys(mounts).filter((p) => url.startsWith(p)).sort((a, b) => b.length - a.length)[0];
    let file = prefix ? path.join(mounts[prefix], url.slice(prefix.length)) : '';
    if (file && url.endsWith('/')) file = path.join(file, 'index.html');
    // Nothing outside the folder served.
    if (!prefix || !path.resolve(file).startsWith(path.resolve(mounts[prefix])) || !fs.existsSync(file) ||
        !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, {'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-store'});
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close()});
    });
  });
}

function chromiumPath() {
  for (const p of [process.env.ZAVOK_CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser']) {
    if (p && fs.existsSync(p)) return p;
  }
  throw new Error('no chromium found (apt-get install chromium, or set ZAVOK_CHROMIUM)');
}

// A headless chromium with a profile of its own (IndexedDB starts empty and
// lasts across reloads of the run). WebGL through SwiftShader: no display
// and no graphics chip needed.
async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zavok-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(),
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
      '--disable-gpu-sandbox'],
  });
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return {browser, close};
}

// Every page error and console error of the page goes into `problems`.
function watch(page, problems, name) {
  page.on('pageerror', (e) => problems.push(`${name}: page error: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`${name}: console error: ${m.text()}`);
  });
  page.on('requestfailed', (r) => problems.push(`${name}: request failed: ${r.url()} ${r.failure().errorText}`));
}

// Resolves once the game has drawn its first picture; the time from the
// start of the page's navigation to it, in ms.
async function firstPicture(page, timeoutMs = 30000) {
  await page.waitForFunction(() => window.zavokPage && (window.zavokPage.shown || window.zavokPage.failed),
    {timeout: timeoutMs, polling: 20});
  const failed = await page.evaluate(() => window.zavokPage.failed);
  if (failed) throw new Error(`the game failed to start: ${failed}`);
  return page.evaluate(() => window.zavokPage.shownAt);
}

function state(page) {
  return page.evaluate(() => window.zavokPage.state());
}

async function waitForState(page, test, timeoutMs, what) {
  const until = Date.now() + timeoutMs;
  let s;
  for (;;) {
    s = await state(page);
    if (test(s)) return s;
    if (Date.now() > until) throw new Error(`${what}: not within ${timeoutMs} ms (state ${JSON.stringify(s)})`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

module.exports = {serve, launch, watch, firstPicture, state, waitForState};
