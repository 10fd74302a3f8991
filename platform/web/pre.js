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

// Copies a file the program has just put in place into the storage and starts
// writing the storage out; zelvanorSyncing counts the writings under way (a
// level offered to the page may be written while the program saves).
// Returns 0 for a file outside the game directory (nothing is kept).
Module.zelvanorKeepSaved = function (name) {
  var path = name.charAt(0) === '/' ? name : FS.cwd() + '/' + name;
  path = PATH.normalize(path);
  if (path.indexOf('/zelvanor/') !== 0) return 0;
  var saved = '/saved/' + path.substring('/zelvanor/'.length);
  Module.zelvanorMakeParents(saved);
  FS.writeFile(saved, FS.readFile(path));
  Module.zelvanorSyncing = (Module.zelvanorSyncing || 0) + 1;
  FS.syncfs(false, function (error) {
    if (error) console.warn('zelvanor: ' + name + ' could not be kept in the browser (' + error + ')');
    Module.zelvanorSyncing--;
    if (Module.zelvanorOnSaved) Module.zelvanorOnSaved(name, !error);
  });
  return 1;
};
