// The index page: the player's files (scores, levels made, the last game)
// written out to one file and read back from one, to move them to another
// browser or to keep them safe; and the site kept for offline play.
'use strict';

var ZelvanorSaves = (function () {
  var Kind = 'zelvanor-files';
  var SavedDb = '/saved', SavedStore = 'FILE_DATA';  // the programs' saved files
  var FileMode = 33188, FolderMode = 16877;            // as the programs' storage keeps them

  function open(name, version, upgrade) {
    return new Promise(function (resolve, reject) {
      var request = version ? indexedDB.open(name, version) : indexedDB.open(name);
      request.onupgradeneeded = function () { if (upgrade) upgrade(request.result); };
      request.onerror = function () { reject(request.error); };
      request.onsuccess = function () { resolve(request.result); };
    });
  }

  function saved() {
    return open(SavedDb, 21, function (db) {
      if (!db.objectStoreNames.contains(SavedStore)) db.createObjectStore(SavedStore).createIndex('timestamp', 'timestamp');
    });
  }

  function base64(bytes) {
    var binary = '';
    for (var i = 0; i < bytes.length; i += 8192) binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    return btoa(binary);
  }

  function fromBase64(text) {
    var binary = atob(text);
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // { files: { 'zelvanor.top': base64, 'niveaux/niveau.051': base64 }, lastGame: base64 }
  function collect() {
    return saved().then(function (db) {
      return new Promise(function (resolve) {
        var files = {};
        var store = db.transaction(SavedStore).objectStore(SavedStore);
        var cursor = store.openCursor();
        cursor.onsuccess = function () {
          var at = cursor.result;
          if (!at) {
            db.close();
            return resolve(files);
          }
          var key = String(at.key);
          if (at.value && at.value.contents && key.indexOf(SavedDb + '/') === 0)
            files[key.slice(SavedDb.length + 1)] = base64(new Uint8Array(at.value.contents));
          at.continue();
        };
        cursor.onerror = function () { db.close(); resolve(files); };
      });
    }).then(function (files) {
      return open('zelvanor-share', 1, function (db) { db.createObjectStore('games'); }).then(function (db) {
        return new Promise(function (resolve) {
          var get = db.transaction('games').objectStore('games').get('last');
          get.onsuccess = function () {
            db.close();
            resolve({ kind: Kind, version: 1, files: files, lastGame: get.result ? { bytes: base64(get.result.bytes), date: get.result.date } : null });
          };
          get.onerror = function () { db.close(); resolve({ kind: Kind, version: 1, files: files, lastGame: null }); };
        });
      });
    });
  }

  // Only names the programs themselves save: the score table and level files.
  function acceptable(name) {
    return /^zelvanor\.top$/.test(name) || /^niveaux\/niveau\.\d{3}$/.test(name);
  }

  function restore(bundle) {
    if (!bundle || bundle.kind !== Kind || typeof bundle.files !== 'object') return Promise.reject(new Error('kind'));
    var names = Object.keys(bundle.files).filter(acceptable);
    return saved().then(function (db) {
      return new Promise(function (resolve, reject) {
        var transaction = db.transaction(SavedStore, 'readwrite');
        var store = transaction.objectStore(SavedStore);
        var now = new Date();
        var folders = {};
        names.forEach(function (name) {
          var parts = name.split('/');
          for (var i = 1; i < parts.length; ++i) folders[SavedDb + '/' + parts.slice(0, i).join('/')] = true;
          store.put({ timestamp: now, mode: FileMode, contents: fromBase64(bundle.files[name]) }, SavedDb + '/' + name);
        });
        Object.keys(folders).forEach(function (folder) { store.put({ timestamp: now, mode: FolderMode }, folder); });
        transaction.oncomplete = function () { db.close(); resolve(names.length); };
        transaction.onerror = function () { db.close(); reject(transaction.error); };
      });
    }).then(function (count) {
      if (!bundle.lastGame || !bundle.lastGame.bytes) return count;
      return open('zelvanor-share', 1, function (db) { db.createObjectStore('games'); }).then(function (db) {
        return new Promise(function (resolve) {
          var transaction = db.transaction('games', 'readwrite');
          transaction.objectStore('games').put({ bytes: fromBase64(bundle.lastGame.bytes), date: bundle.lastGame.date }, 'last');
          transaction.oncomplete = function () { db.close(); resolve(count); };
          transaction.onerror = function () { db.close(); resolve(count); };
        });
      });
    });
  }

  function attach() {
    var box = document.getElementById('saves');
    if (!box) return;
    var line = box.querySelector('.line');
    var say = function (key, values) { line.textContent = ZelvanorTexts.say(key, values); };
    box.querySelector('.export').addEventListener('click', function () {
      collect().then(function (bundle) {
        var link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob([JSON.stringify(bundle)], { type: 'application/json' }));
        link.download = 'zelvanor-fichiers.json';
        document.body.appendChild(link);
        link.click();
        link.remove();
        say('exported', { count: Object.keys(bundle.files).length });
      }).catch(function () { say('exportFailed'); });
    });
    var input = box.querySelector('input[type=file]');
    box.querySelector('.import').addEventListener('click', function () { input.click(); });
    input.addEventListener('change', function () {
      var file = input.files && input.files[0];
      if (!file) return;
      file.text().then(function (text) { return restore(JSON.parse(text)); })
        .then(function (count) { say('imported', { count: count }); })
        .catch(function () { say('importRefused'); });
      input.value = '';
    });
  }

  if (window.ZelvanorFiles && navigator.serviceWorker)
    navigator.serviceWorker.register('sw.js').catch(function () {});
  return { attach: attach, collect: collect, restore: restore };
})();
