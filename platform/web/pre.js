// The programs' file system in the page: the shipped data is preloaded into
// /zelvanor (the game directory); the files the programs save are kept in the
// browser's storage under /saved (IndexedDB), read back before the program starts.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/saved');
  FS.mount(IDBFS, {}, '/saved');
  addRunDependency('zelvanor-saved');
  FS.syncfs(true, function (error) {
    if (error) console.warn('zelvanor: the saved files cannot be read (' + error + ')');
    removeRunDependency('zelvanor-saved');
  });
});

// Every file under `from`, as paths relative to it.
Module.zelvanorFilesUnder = function (from, prefix) {
  var found = [];
  FS.readdir(from).forEach(function (entry) {
    if (entry === '.' || entry === '..') return;
    var path = from + '/' + entry;
    var stat = FS.stat(path);
    if (FS.isDir(stat.mode)) found = found.concat(Module.zelvanorFilesUnder(path, prefix + entry + '/'));
    else if (FS.isFile(stat.mode)) found.push(prefix + entry);
  });
  return found;
};

Module.zelvanorMakeParents = function (path) {
  var parts = path.split('/');
  var at = '';
  for (var i = 1; i < parts.length - 1; ++i) {
    at += '/' + parts[i];
    try { FS.mkdir(at); } catch (e) { /* already there */ }
  }
};

Module.zelvanorRestoreSaved = function () {
  FS.chdir('/zelvanor');
  Module.zelvanorFilesUnder('/saved', '').forEach(function (name) {
    var target = '/zelvanor/' + name;
    Module.zelvanorMakeParents(target);
    FS.writeFile(target, FS.readFile('/saved/' + name));
  });
};

// The storage is shared by every page of the site open at once (a game's
// beside the editor's): a save writes its own file and the folders it lies in,
// nothing else, since a copy of this page's whole tree would delete or put
// back as they were the files other pages saved since this one started.
Module.zelvanorStoreSaved = function (saved, done) {
  IDBFS.getDB('/saved', function (error, db) {
    if (error) return done(error);
    var transaction;
    try {
      transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
    } catch (e) {
      return done(e);
    }
    var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
    var paths = [];
    for (var at = saved; at !== '/saved'; at = PATH.dirname(at)) paths.push(at);
    var failed = null;
    paths.forEach(function (path) {
      IDBFS.loadLocalEntry(path, function (error, entry) {
        try {
          if (error) throw error;
          store.put(entry, path);
        } catch (e) {
          failed = failed || e;
        }
      });
    });
    // The program waits for the answer: a put refused still gives one.
    if (failed) transaction.abort();
    transaction.oncomplete = function () { done(null); };
    transaction.onabort = function () { done(failed || transaction.error || 'aborted'); };
  });
};

// The other pages are told of each save, and copy the file in: a level saved
// in the editor's page is played from its code in a game's page opened
// before, and the next save there (the first free level number, the score
// table) starts from it.
Module.zelvanorSavedNews = typeof BroadcastChannel === 'function' ? new BroadcastChannel('zelvanor-saved') : null;
if (Module.zelvanorSavedNews) {
  Module.zelvanorSavedNews.onmessage = function (event) {
    var saved = PATH.normalize(String(event.data));
    // Before its start a page reads the whole storage anyway.
    if (!runtimeInitialized || saved.indexOf('/saved/') !== 0) return;
    IDBFS.getDB('/saved', function (error, db) {
      if (error) return;
      var get;
      try {
        get = db.transaction([IDBFS.DB_STORE_NAME], 'readonly').objectStore(IDBFS.DB_STORE_NAME).get(saved);
      } catch (e) {
        return;  // the file stays as this page has it
      }
      get.onsuccess = function () {
        var entry = get.result;
        if (!entry || !FS.isFile(entry.mode)) return;
        var here = FS.analyzePath(saved);
        if (here.exists && FS.stat(saved).mtime.getTime() >= entry.timestamp.getTime()) return;
        var target = '/zelvanor/' + saved.substring('/saved/'.length);
        Module.zelvanorMakeParents(target);
        FS.writeFile(target, entry.contents);
        Module.zelvanorMakeParents(saved);
        IDBFS.storeLocalEntry(saved, entry, function () {});
      };
    });
  };
}

// Copies a file the program has just put in place into the storage, and tells
// the other pages; zelvanorSyncing counts the writings under way (a level
// offered to the page may be written while the program saves). Returns 0 for
// a file outside the game directory (nothing is kept).
Module.zelvanorKeepSaved = function (name) {
  var path = name.charAt(0) === '/' ? name : FS.cwd() + '/' + name;
  path = PATH.normalize(path);
  if (path.indexOf('/zelvanor/') !== 0) return 0;
  var saved = '/saved/' + path.substring('/zelvanor/'.length);
  // The first score kept asks the browser to keep the site's storage for
  // good, not only while it has room to spare.
  if (/zelvanor\.top$/.test(saved) && !Module.zelvanorPersistAsked && navigator.storage && navigator.storage.persist) {
    Module.zelvanorPersistAsked = true;
    navigator.storage.persist().catch(function () {});
  }
  Module.zelvanorMakeParents(saved);
  FS.writeFile(saved, FS.readFile(path));
  Module.zelvanorSyncing = (Module.zelvanorSyncing || 0) + 1;
  Module.zelvanorStoreSaved(saved, function (error) {
    if (error) console.warn('zelvanor: ' + name + ' could not be kept in the browser (' + error + ')');
    else if (Module.zelvanorSavedNews) Module.zelvanorSavedNews.postMessage(saved);
    Module.zelvanorSyncing--;
    if (Module.zelvanorOnSaved) Module.zelvanorOnSaved(name, !error);
  });
  return 1;
};
