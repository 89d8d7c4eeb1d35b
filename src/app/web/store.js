// The page's working folder, and the best score in it, kept in the browser.
//
// The game reads and writes "Scores.dat" in the folder (the tab's memory) as
// on the desktop. The browser keeps the file in IndexedDB, laid out as
// emscripten's IDBFS lays out a folder (database "/zavok", object store
// "FILE_DATA", the file under its path as {timestamp, mode, contents}), so
// the records kept by earlier versions of the page are read as before.
//
// Several tabs of the game may keep records at the same moment. A record is
// kept in one read-write transaction that reads the entry, compares, and
// writes only a higher score; IndexedDB runs such transactions one at a time
// across every tab of the page, so the higher record always stays, whether
// or not the browser offers the Web Locks API (it does not on plain http://
// other than localhost), and a transaction that stops half-way writes
// nothing.
//
// The browser's storage can stall (an open blocked by another tab, a slow
// disk), fail (full, private browsing, a broken profile) or hold an entry
// that is no file (written by something else). Every step has a time limit
// and a stalled transaction is aborted, so that it writes nothing late; each
// failure is told to the page as one line; an entry that is no file is
// repaired, with its bytes when it has any, or removed.
Module['zavokStore'] = (function () {
  var folder = '/zavok';
  var file = folder + '/Scores.dat';
  var database = folder;
  var version = 21;
  var objectsName = 'FILE_DATA';
  var fileMode = 33206;  // a regular file, read and write for all (octal 100666)
  var limitMs = 5000;
  var connection = null;  // the open database, once there is one
  var queue = Promise.resolve();  // this tab's store work, one step after the other
  var listeners = [];

  function seconds() { return Math.round(limitMs / 1000) + ' s'; }

  function reason(error) {
    if (!error) return 'no reason given';
    if (error.name && error.message) return error.name + ': ' + error.message;
    return String(error.message || error.name || error);
  }

  // f(what, line): what is 'kept' (a record offered and settled, higher or
  // not), 'refreshed', 'repaired' or 'failed'; line, when there is one, is
  // what the page shows the player.
  function told(what, line) {
    if (line) console.warn('zavok: ' + line);
    listeners.forEach(function (f) { f(what, line || ''); });
  }

  // Settles once: with the first of the outcome, a failure, or the time
  // limit. start(ok, fail) begins the step; onLate(value) gets what comes
  // after the limit.
  function limited(start, late, onLate) {
    return new Promise(function (done, fail) {
      var settled = false;
      var timer = setTimeout(function () {
        if (settled) return;
        settled = true;
        fail(new Error(late()));
      }, limitMs);
      function ok(value) {
        if (settled) {
          if (onLate) onLate(value);
          return;
        }
        settled = true;
        clearTimeout(timer);
        done(value);
      }
      function no(error) {
        if (settled) return;
        settled = true;
        clearTimeout(timer);
        fail(error);
      }
      try {
        start(ok, no);
      } catch (e) {
        no(new Error('the browser\'s storage cannot be used (' + reason(e) + ')'));
      }
    });
  }

  function connect() {
    if (connection) return Promise.resolve(connection);
    var blocked = false;
    return limited(function (ok, no) {
      if (typeof indexedDB === 'undefined' || !indexedDB) {
        no(new Error('this browser offers the page no storage'));
        return;
      }
      var request = indexedDB.open(database, version);
      request.onupgradeneeded = function () {
        var db = request.result;
        var objects = db.objectStoreNames.contains(objectsName) ? request.transaction.objectStore(objectsName)
          : db.createObjectStore(objectsName);
        if (!objects.indexNames.contains('timestamp')) objects.createIndex('timestamp', 'timestamp', {unique: false});
      };
      request.onblocked = function () { blocked = true; };
      request.onsuccess = function () { ok(request.result); };
      request.onerror = function (e) {
        if (e && e.preventDefault) e.preventDefault();
        no(new Error('the browser\'s storage cannot be opened (' + reason(request.error) + ')'));
      };
    }, function () {
      return 'the browser\'s storage did not open within ' + seconds() +
        (blocked ? ' (another tab of this page holds it: closing the other tabs of the game may help)' : '');
    }, function (db) {
      // Given up on already: let it go.
      db.close();
    }).then(function (db) {
      // A tab that upgrades the database is never kept waiting by this one.
      db.onversionchange = function () {
        db.close();
        if (connection === db) connection = null;
      };
      db.onclose = function () { if (connection === db) connection = null; };
      connection = db;
      return db;
    });
  }

  // One read-write transaction on the entries: work(objects, set) makes its
  // requests and calls set(outcome); resolves with the outcome once it is
  // committed. Past the time limit it is aborted, and nothing of it is kept.
  function transaction(work) {
    return connect().then(function (db) {
      var tx = null;
      return limited(function (ok, no) {
        var outcome;
        try {
          tx = db.transaction([objectsName], 'readwrite');
        } catch (e) {
          // A connection the browser has closed meanwhile: the next step opens again.
          if (connection === db) connection = null;
          throw e;
        }
        tx.oncomplete = function () { ok(outcome); };
        tx.onabort = function () {
          no(new Error(tx.error ? 'the browser\'s storage refused it (' + reason(tx.error) + ')'
            : 'the browser\'s storage gave it up'));
        };
        work(tx.objectStore(objectsName), function (v) { outcome = v; });
      }, function () {
        try {
          tx.abort();
        } catch (e) {
          // Finished or aborted already.
        }
        return 'the browser\'s storage did not answer within ' + seconds();
      });
    });
  }

  // The bytes of an entry as a file, or null when there are none to be had.
  function bytesOf(entry) {
    var c = entry && typeof entry === 'object' ? entry.contents : null;
    if (c instanceof Uint8Array) return c;
    if (ArrayBuffer.isView(c)) return new Uint8Array(c.buffer.slice(c.byteOffset, c.byteOffset + c.byteLength));
    if (c instanceof ArrayBuffer) return new Uint8Array(c.slice(0));
    if (Array.isArray(c) && c.every(function (b) { return b === (b & 255); })) return Uint8Array.from(c);
    return null;
  }

  // An entry as IDBFS makes one for a file.
  function isFile(entry) {
    return !!entry && typeof entry === 'object' && entry.timestamp instanceof Date && !isNaN(entry.timestamp) &&
      typeof entry.mode === 'number' && (entry.mode & 61440) === 32768 && entry.contents instanceof Uint8Array;
  }

  function fileEntry(bytes) {
    return {timestamp: new Date(), mode: fileMode, contents: bytes};
  }

  // The score as the game reads the file: four bytes, little-endian, signed;
  // a short file lacks its high-order bytes.
  function parse(bytes) {
    var v = 0;
    for (var i = 0; i < bytes.length && i < 4; i++) v |= bytes[i] << (8 * i);
    return v | 0;
  }

  function encode(score) {
    return new Uint8Array([score & 255, (score >> 8) & 255, (score >> 16) & 255, (score >>> 24) & 255]);
  }

  // The entry read in a transaction, an entry that is no file repaired in
  // the same transaction: {bytes} (null when there is none) and what was
  // done about damage ('', 'repaired', 'removed').
  function readEntry(objects, then) {
    var get = objects.get(file);
    get.onsuccess = function () {
      var entry = get.result;
      if (entry === undefined) return then({bytes: null, damage: ''});
      if (isFile(entry)) return then({bytes: entry.contents, damage: ''});
      var bytes = bytesOf(entry);
      if (bytes) objects.put(fileEntry(bytes), file);
      else objects.delete(file);
      then({bytes: bytes, damage: bytes ? 'repaired' : 'removed'});
    };
  }

  function damageLine(damage) {
    if (damage === 'repaired') return 'The best score kept in this browser was damaged; it has been repaired.';
    if (damage === 'removed') return 'The best score kept in this browser was damaged beyond reading and has been removed.';
    return '';
  }

  // The score in this tab's copy of the file, or null when there is none.
  function best() {
    var bytes;
    try {
      bytes = FS.readFile(file);
    } catch (e) {
      return null;
    }
    return parse(bytes);
  }

  function writeLocal(bytes) {
    try {
      FS.writeFile(file, bytes);
    } catch (e) {
      console.warn('zavok: the best score could not be copied into the page: ' + reason(e));
    }
  }

  // Runs step after this tab's earlier steps (each one limited in time, so
  // none waits for ever).
  function inTurn(step) {
    var run = queue.then(step, step);
    queue = run.catch(function () {});
    return run;
  }

  // Keeps score unless the browser holds a higher one; this tab's copy then
  // holds the higher of the two (and the score when it could not be kept).
  function keepNow(score) {
    var damage = '';
    return transaction(function (objects, set) {
      readEntry(objects, function (found) {
        damage = found.damage;
        var there = found.bytes ? parse(found.bytes) : null;
        if (there === null || score > there) {
          objects.put(fileEntry(encode(score)), file);
          set(score);
        } else {
          set(there);
        }
      });
    }).then(function (kept) {
      if (best() !== kept) writeLocal(encode(kept));
      if (damage) told('repaired', damageLine(damage));
      told('kept');
      return true;
    }, function (error) {
      // Kept in this tab's copy at least, to be offered again when the tab
      // next reads the browser's.
      var mine = best();
      if (mine === null || score > mine) writeLocal(encode(score));
      told('failed', 'The record could not be kept in this browser: ' + error.message + '.');
      return false;
    });
  }

  // What the browser holds, read into this tab's copy; a record of this tab
  // that the browser lacks (its keeping failed) is kept now.
  function readIn(failure) {
    var damage = '';
    return transaction(function (objects, set) {
      readEntry(objects, function (found) {
        damage = found.damage;
        set(found.bytes);
      });
    }).then(function (bytes) {
      if (damage) told('repaired', damageLine(damage));
      var mine = best();
      if (mine !== null && (bytes === null || mine > parse(bytes))) return keepNow(mine);
      if (bytes !== null) writeLocal(bytes);
      return true;
    }, function (error) {
      told('failed', failure + error.message + '.');
      return false;
    });
  }

  return {
    folder: folder,
    best: best,
    limitMs: limitMs,
    // Called once before the game starts: the folder made and the best score
    // read in. Always resolves (to whether the browser's store could be
    // read): the game starts either way.
    open: function () {
      FS.mkdir(folder);
      return inTurn(function () {
        return readIn('The best score could not be read from this browser: ');
      });
    },
    // What other tabs kept meanwhile, read in (when the tab is shown again).
    refresh: function () {
      return inTurn(function () {
        return readIn('The best score could not be read again from this browser: ');
      }).then(function (ok) {
        if (ok) told('refreshed');
        return ok;
      });
    },
    // Resolves to whether the browser now holds this score or a higher one.
    keep: function (score) {
      return inTurn(function () { return keepNow(score); });
    },
    listen: function (f) { listeners.push(f); },
  };
})();
