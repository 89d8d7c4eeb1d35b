// The page's working folder, kept in the browser's IndexedDB (emscripten's
// IDBFS), and the best score in it.
//
// Each tab holds its own copy of the folder in memory, and a sync copies a
// whole folder one way: from IndexedDB into the tab, or from the tab into
// IndexedDB (files the other side lacks are deleted there). So two tabs of
// the game could each write their own record and the later sync would win,
// whichever record was higher. Every sync therefore happens inside one lock
// that all tabs of the page share (the Web Locks API; within one tab a chain
// of promises where it is missing), and a record is kept like this: read
// IndexedDB into the tab, compare the record with the score found there,
// write it only when it is higher, and sync the folder back at once.
Module['zavokStore'] = (function () {
  var folder = '/zavok';
  var file = folder + '/Scores.dat';
  var chain = Promise.resolve();
  var listeners = [];

  function exclusive(work) {
    if (typeof navigator !== 'undefined' && navigator.locks && navigator.locks.request)
      return navigator.locks.request('zavok-best-score', work);
    var run = chain.then(work, work);
    chain = run.catch(function () {});
    return run;
  }

  function sync(fromBrowser) {
    return new Promise(function (done, fail) {
      FS.syncfs(fromBrowser, function (error) {
        if (error) fail(error);
        else done();
      });
    });
  }

  // The file's score as the game reads it: four bytes, little-endian, signed;
  // a short file lacks its high-order bytes. Null when there is none.
  function best() {
    var bytes;
    try {
      bytes = FS.readFile(file);
    } catch (e) {
      return null;
    }
    var v = 0;
    for (var i = 0; i < bytes.length && i < 4; i++) v |= bytes[i] << (8 * i);
    return v | 0;
  }

  function write(score) {
    FS.writeFile(file, new Uint8Array([score & 255, (score >> 8) & 255, (score >> 16) & 255, (score >>> 24) & 255]));
  }

  function told(what) {
    listeners.forEach(function (f) { f(what); });
  }

  return {
    folder: folder,
    best: best,
    // Called once before the game starts: the folder mounted and read in.
    open: function () {
      FS.mkdir(folder);
      FS.mount(IDBFS, {}, folder);
      return exclusive(function () { return sync(true); });
    },
    // What other tabs kept meanwhile, read in (when the tab is shown again).
    refresh: function () {
      return exclusive(function () { return sync(true); }).then(function () { told('refreshed'); });
    },
    keep: function (score) {
      return exclusive(function () {
        return sync(true).then(function () {
          var there = best();
          if (there === null || score > there) write(score);
          return sync(false);
        });
      }).then(function () {
        told('kept');
      }, function (error) {
        console.warn('zavok: the best score could not be kept in the browser: ' + error);
      });
    },
    // f('kept') after every record kept, f('refreshed') after a refresh.
    listen: function (f) { listeners.push(f); },
  };
})();
