// The page's best score in the browser's storage when that storage misbehaves:
// Debian's chromium, headless, driven through puppeteer-core, the page served
// on 127.0.0.1. The misbehaviour is put into the page before its own scripts
// run: an open of the database that never answers, one that fails, one that
// answers late; writes that are refused or abort; reads that take a second;
// no Web Locks API; an entry that is no file, written into the database
// directly.
//   node store-test.js SITE_DIR
// Prints one line per check, then "N passed, M failed"; exits 1 on any failure.
'use strict';

const {serve, launch, watch, firstPicture} = require('./browser.js');

const [site] = process.argv.slice(2);
if (!site) {
  console.error('usage: node store-test.js SITE_DIR');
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

// However the storage misbehaves, the page starts and answers within this.
const kCapMs = 30000;

// What is put into a page before its scripts. Each runs in the page.
const shims = {
  // The database's open never answers; the browser says it is blocked (as
  // when another tab holds the database while it is being upgraded).
  blockedOpen: () => {
    IDBFactory.prototype.open = function () {
      const request = {result: undefined, error: null, transaction: null, readyState: 'pending'};
      setTimeout(() => request.onblocked && request.onblocked(new Event('blocked')), 50);
      return request;
    };
  },
  // The open fails, as when its upgrade is aborted.
  abortedOpen: () => {
    IDBFactory.prototype.open = function () {
      const request = {result: undefined, error: null, transaction: null, readyState: 'pending'};
      setTimeout(() => {
        request.error = new DOMException('The open was aborted.', 'AbortError');
        request.readyState = 'done';
        if (request.onerror) request.onerror(new Event('error', {cancelable: true}));
      }, 50);
      return request;
    };
  },
  // The open answers after 8 s (a disk that stalls).
  slowOpen: () => {
    const open = IDBFactory.prototype.open;
    IDBFactory.prototype.open = function (name, version) {
      const request = {result: undefined, error: null, transaction: null, readyState: 'pending'};
      setTimeout(() => {
        const real = open.call(indexedDB, name, version);
        real.onupgradeneeded = (e) => {
          request.result = real.result;
          request.transaction = real.transaction;
          if (request.onupgradeneeded) request.onupgradeneeded(e);
        };
        real.onsuccess = (e) => {
          request.result = real.result;
          request.readyState = 'done';
          if (request.onsuccess) request.onsuccess(e);
        };
        real.onerror = (e) => {
          request.error = real.error;
          if (request.onerror) request.onerror(e);
        };
      }, 8000);
      return request;
    };
  },
  // While window.zavokRefuse is true, writing an entry that is there
  // already is refused by the database (a put becomes an add).
  refusedWrites: () => {
    window.zavokRefuse = true;
    const put = IDBObjectStore.prototype.put, add = IDBObjectStore.prototype.add;
    IDBObjectStore.prototype.put = function (value, key) {
      return (window.zavokRefuse ? add : put).call(this, value, key);
    };
  },
  // Every transaction that writes is aborted by the database after its
  // first write (as a full disk aborts it).
  abortedWrites: () => {
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (value, key) {
      const request = put.call(this, value, key);
      this.transaction.abort();
      return request;
    };
  },
  // Whatever a read-only transaction reads comes a second late.
  slowReads: () => {
    const late = (proto, name, lateFor) => {
      const d = Object.getOwnPropertyDescriptor(proto, name);
      Object.defineProperty(proto, name, {
        configurable: true,
        get() { return d.get.call(this); },
        set(f) {
          d.set.call(this, typeof f !== 'function' ? f : function (e) {
            if (!lateFor(this)) return f.call(this, e);
            setTimeout(() => f.call(this, e), 1000);
          });
        },
      });
    };
    late(IDBRequest.prototype, 'onsuccess', (r) => r.transaction && r.transaction.mode === 'readonly' &&
      !(r.result instanceof IDBCursor));
    late(IDBTransaction.prototype, 'oncomplete', (t) => t.mode === 'readonly');
  },
  // No Web Locks API (plain http:// other than localhost).
  noLocks: () => {
    delete Navigator.prototype.locks;
  },
};

let browser, server;
const problems = [];

async function openPage(name, with_ = []) {
  const page = await browser.newPage();
  watch(page, problems, name);
  for (const s of with_) await page.evaluateOnNewDocument(shims[s]);
  await page.goto(server.url, {waitUntil: 'load'});
  return page;
}

// Whether the page drew its first picture within the cap (false, not an
// exception, when it did not).
async function starts(page) {
  try {
    await firstPicture(page, kCapMs);
    return true;
  } catch (e) {
    return false;
  }
}

function storeLine(page) {
  return page.$eval('#store', (e) => (e.hidden ? '' : e.textContent));
}

// What the store tells from now on, kept in the page.
function record(page) {
  return page.evaluate(() => {
    window.zavokTold = [];
    window.Module.zavokStore.listen((what) => window.zavokTold.push(what));
  });
}

// The store's answer to keeping a record, or 'no answer' past the cap.
function keep(page, score) {
  return Promise.race([page.evaluate((v) => window.Module.zavokStore.keep(v), score),
    sleep(kCapMs).then(() => 'no answer')]);
}

// The best score the browser holds, as a fresh tab of the page reads it.
async function stored() {
  const page = await openPage('reader');
  const ok = await starts(page);
  const best = ok ? await page.evaluate(() => window.Module.zavokStore.best()) : 'the page did not start';
  await page.close();
  return best;
}

// An entry put into the database directly, as something else might.
function plant(page, entry) {
  return page.evaluate((kind, bytes) => new Promise((done, fail) => {
    const entries = {
      notAFile: () => ({timestamp: new Date(), mode: 0}),
      numberContents: () => ({timestamp: new Date(), mode: 33206, contents: 7}),
      bufferContents: () => ({timestamp: new Date(), mode: 33206, contents: new Uint8Array(bytes).buffer}),
      fileEntry: () => ({timestamp: new Date(), mode: 33206, contents: new Uint8Array(bytes)}),
    };
    const open = indexedDB.open('/zavok', 21);
    open.onerror = () => fail(open.error);
    open.onsuccess = () => {
      const tx = open.result.transaction(['FILE_DATA'], 'readwrite');
      tx.objectStore('FILE_DATA').put(entries[kind](), '/zavok/Scores.dat');
      tx.oncomplete = () => {
        open.result.close();
        done();
      };
      tx.onabort = () => fail(tx.error);
    };
  }), entry.kind, entry.bytes || []);
}

const le = (v) => [v & 255, (v >> 8) & 255, (v >> 16) & 255, (v >>> 24) & 255];

// A stalled or failed open: the page starts after the time limit with a line
// saying so, and another tab of the page opened meanwhile starts too.
async function stalledOpens() {
  const cases = [
    ['blockedOpen', /could not be read from this browser.*did not open within .*another tab/],
    ['abortedOpen', /could not be read from this browser.*AbortError/],
    ['slowOpen', /could not be read from this browser.*did not open within/],
  ];
  for (const [shim, line] of cases) {
    const stuck = await openPage(shim, [shim]);
    const began = Date.now();
    const started = await starts(stuck);
    const text = started ? await storeLine(stuck) : '';
    check(started && line.test(text), `an open that is ${shim}: the page starts and says why`,
      `${started ? `started after ${Date.now() - began} ms` : `not started within ${kCapMs} ms`}, line "${text}"`);
    const other = await openPage(`tab beside ${shim}`);
    const otherStarted = await starts(other);
    const otherLine = otherStarted ? await storeLine(other) : '';
    check(otherStarted && otherLine === '', `beside an open that is ${shim}, another tab starts as usual`,
      otherStarted ? `line "${otherLine}"` : `not started within ${kCapMs} ms`);
    await other.close();
    await stuck.close();
  }
}

// Writes that fail are told as failures, never as kept; the record is kept
// once the storage works again.
async function failingWrites() {
  const base = 1000;
  for (const shim of ['refusedWrites', 'abortedWrites']) {
    const setter = await openPage('setter');
    await starts(setter);
    await plant(setter, {kind: 'fileEntry', bytes: le(base)});
    await setter.close();
    const page = await openPage(shim, [shim]);
    if (!check(await starts(page), `${shim}: the page starts`)) continue;
    await record(page);
    const answer = await keep(page, base + 4000);
    await sleep(300);
    const told = await page.evaluate(() => window.zavokTold);
    const text = await storeLine(page);
    check(answer === false && told.includes('failed') && !told.includes('kept') &&
      /record could not be kept in this browser/.test(text), `${shim}: a record not kept is told so`,
    `keep answered ${JSON.stringify(answer)}, told ${JSON.stringify(told)}, line "${text}"`);
    const after = await stored();
    check(after === base, `${shim}: the stored best score is as it was`, `${after}, want ${base}`);
    if (shim === 'refusedWrites') {
      // The storage works again: the tab's record, which the browser lacks,
      // is kept when the tab reads the browser's again (shown again).
      await page.evaluate(() => {
        window.zavokRefuse = false;
        return window.Module.zavokStore.refresh();
      });
      const kept = await stored();
      const cleared = await storeLine(page);
      check(kept === base + 4000 && cleared === '', 'the record is kept once the storage works again',
        `${kept}, want ${base + 4000}; line "${cleared}"`);
    }
    await page.close();
  }
}

// Two tabs without the Web Locks API, reads slowed down so that both read
// before either writes: the higher record stays.
async function racesWithoutLocks() {
  // (A tab in the background draws nothing: each starts in front.)
  const a = await openPage('first tab without locks', ['noLocks', 'slowReads']);
  const aStarted = await starts(a);
  const b = await openPage('second tab without locks', ['noLocks', 'slowReads']);
  if (!check(aStarted && await starts(b), 'two tabs without the Web Locks API start')) return;
  const locks = await a.evaluate(() => 'locks' in navigator);
  check(!locks, 'the tabs have no navigator.locks');
  for (let round = 1; round <= 3; round++) {
    const base = 20000 * round;
    await plant(a, {kind: 'fileEntry', bytes: le(base)});
    const higher = a.evaluate((v) => window.Module.zavokStore.keep(v), base + 900);
    await sleep(300);
    const lower = b.evaluate((v) => window.Module.zavokStore.keep(v), base + 700);
    await Promise.race([Promise.all([higher, lower]), sleep(kCapMs)]);
    const after = await stored();
    check(after === base + 900, `round ${round}: the higher of two records kept at once stays`,
      `${after}, want ${base + 900}`);
  }
  await a.close();
  await b.close();
}

// An entry that is no file is repaired (its bytes kept when there are any),
// says so, and records are kept after it.
async function corruptEntries() {
  const cases = [
    [{kind: 'notAFile'}, null],
    [{kind: 'numberContents'}, null],
    [{kind: 'bufferContents', bytes: le(4321)}, 4321],
  ];
  for (const [entry, salvaged] of cases) {
    const page = await openPage(`entry ${entry.kind}`);
    await starts(page);
    await plant(page, entry);
    await page.reload({waitUntil: 'load'});
    if (!check(await starts(page), `an entry with ${entry.kind}: the page starts`)) continue;
    const best = await page.evaluate(() => window.Module.zavokStore.best());
    const text = await storeLine(page);
    check(best === salvaged && /was damaged/.test(text), `an entry with ${entry.kind} is repaired, and the page says so`,
      `best ${best}, want ${salvaged}; line "${text}"`);
    const answer = await keep(page, 5000);
    const after = await stored();
    check(answer === true && after === 5000, `after an entry with ${entry.kind}, a record is kept`,
      `keep answered ${JSON.stringify(answer)}, stored ${after}`);
    await page.close();
  }
}

async function main() {
  server = await serve({'/': site});
  const launched = await launch();
  browser = launched.browser;
  try {
    for (const part of [stalledOpens, failingWrites, racesWithoutLocks, corruptEntries]) {
      try {
        await part();
      } catch (e) {
        check(false, part.name, e.stack || String(e));
      }
    }
  } finally {
    await launched.close();
    server.close();
  }
  check(problems.length === 0, 'no page errors, no console errors', problems.join('\n  '));
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}

main();
