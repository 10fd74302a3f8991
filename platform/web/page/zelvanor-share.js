// The game page's sharing: levels (one, or several at once: a pack) and
// recorded games dropped on the page or named by its address (?level=URL,
// again for a pack; ?replay=URL: this site's or data:, played back at its pace,
// or with &fast as a timedemo, as fast as it goes), the last game played
// kept in the browser for download, and, once a game has ended, the offer to
// send it to a hall of fame (the place on this site ?hall=PATH or the
// site's <meta name="zelvanor-hall"> gives). The program itself records the game and checks what it
// is offered; the page only carries files in and out. Nothing is sent unless
// the player asks.
'use strict';

var ZelvanorShare = (function () {
  // Where the program records the game and reads the one offered (the
  // browser host records there too when an offered game is refused).
  var LastGamePath = '/recordings/last.zrec';
  var OfferedPath = '/recordings/offered.zrec';
  var OfferedKey = 'zelvanor-offered-replay';
  // Larger than any game a player plays through, small enough to hold in a tab.
  var MaxOffered = 16 << 20;

  var Module = null;
  var running = false;     // the program has started: it can take files
  var replaying = false;
  var lastError = '';     // the program's last line on stderr
  var waiting = [];        // files offered before the program started
  var hallBase = null;
  var lineBox, downloadLink, sendButton;
  var last = null;         // { bytes, date }: the last game played here
  var offered = null;      // the recorded game being played back, its bytes
  var afterEnd = null;     // what to do once the game in progress has ended and is kept

  // The page's one line: each message replaces the one before.
  function say(key, values, kind) {
    lineBox.textContent = ZelvanorTexts.say(key, values);
    lineBox.dataset.key = key;
    lineBox.className = kind || '';
    lineBox.hidden = false;
  }

  // ---- the browser's storage (IndexedDB): one object store of a database of
  // its own, opened for one piece of work; null when the browser keeps nothing.
  function withObjects(database, store, mode, work) {
    return new Promise(function (resolve) {
      if (!window.indexedDB) return resolve(null);
      var open = indexedDB.open(database, 1);
      open.onupgradeneeded = function () { open.result.createObjectStore(store); };
      open.onerror = function () { resolve(null); };
      open.onsuccess = function () {
        var transaction = open.result.transaction(store, mode);
        var request = work(transaction.objectStore(store));
        transaction.oncomplete = function () { open.result.close(); resolve(request.result); };
        transaction.onerror = function (event) { event.preventDefault(); open.result.close(); resolve(null); };
      };
    });
  }

  // The last game.
  function withStore(mode, work) { return withObjects('zelvanor-share', 'games', mode, work); }

  // ---- the player's keys: an Ed25519 pair for each name played under, kept
  // in the browser (IndexedDB), its private half never readable by a script.
  // The hall of fame keeps a name for the first key that sent a game under it.
  var SignedPrefix = 'zelvanor-hall game 1\n';

  function withKeys(mode, work) { return withObjects('zelvanor-keys', 'keys', mode, work); }

  function keysOf(name) {
    return withKeys('readonly', function (store) { return store.get(name); }).then(function (kept) {
      if (kept) return kept;
      return crypto.subtle.generateKey({ name: 'Ed25519' }, false, ['sign', 'verify']).then(function (pair) {
        // Another tab may have made the name's pair meanwhile: the one kept first is the name's.
        return withKeys('readwrite', function (store) { return store.add(pair, name); })
          .then(function () { return withKeys('readonly', function (store) { return store.get(name); }); })
          .then(function (first) { return first || pair; });
      });
    });
  }

  function hex(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; ++i) text += (bytes[i] < 16 ? '0' : '') + bytes[i].toString(16);
    return text;
  }

  // What a recording says of itself, as the program reads it (offered.cpp).
  function recordingFacts(bytes) {
    var at = Module._malloc(Math.max(1, bytes.length));
    Module.HEAPU8.set(bytes, at);
    try {
      return JSON.parse(Module.UTF8ToString(Module._WebRecordingFacts(at, bytes.length)));
    } finally {
      Module._free(at);
    }
  }

  // The name typed in the recorded game, as the program reads it (8 characters at most).
  function playerName(bytes) {
    try {
      var facts = recordingFacts(bytes);
      return facts.answers ? facts.answers.name.slice(0, 8) : '';
    } catch (e) {
      return '';
    }
  }

  // The headers that carry the player's key and the game's signature.
  function signature(bytes) {
    return keysOf(playerName(bytes)).then(function (pair) {
      var prefix = new TextEncoder().encode(SignedPrefix);
      var message = new Uint8Array(prefix.length + bytes.length);
      message.set(prefix);
      message.set(bytes, prefix.length);
      return Promise.all([crypto.subtle.exportKey('raw', pair.publicKey),
                          crypto.subtle.sign({ name: 'Ed25519' }, pair.privateKey, message)]);
    }).then(function (parts) {
      return { 'Zelvanor-Player-Key': hex(new Uint8Array(parts[0])),
               'Zelvanor-Signature': hex(new Uint8Array(parts[1])) };
    });
  }

  function showLastGame() {
    if (!last) return;
    if (downloadLink.href) URL.revokeObjectURL(downloadLink.href);
    downloadLink.href = URL.createObjectURL(new Blob([last.bytes], { type: 'application/octet-stream' }));
    // The player's own clock names the file, as a download is named anywhere else.
    var date = new Date(last.date);
    var two = function (n) { return (n < 10 ? '0' : '') + n; };
    var stamp = date.getFullYear() + two(date.getMonth() + 1) + two(date.getDate()) + '-' +
      two(date.getHours()) + two(date.getMinutes());
    downloadLink.download = 'zelvanor-' + stamp + '.zrec';
    downloadLink.title = ZelvanorTexts.say('downloadTitle', { date: new Date(last.date).toLocaleString() });
    downloadLink.hidden = false;
  }

  // ---- files offered to the program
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

  // A recording the program refused, told by what its refusal says.
  function refusedRecording(detail) {
    var file = /(?:recorded on other data|outside the game directory): (\S+)/.exec(detail);
    if (file) return say('otherData', { file: file[1] }, 'error');
    if (/not a Zelvanor recording/.test(detail)) return say('notOurs', null, 'error');
    if (/: a recording of /.test(detail)) return say('otherProgram', null, 'error');
    if (/recording format/.test(detail)) return say('otherVersion', null, 'error');
    if (/too large/.test(detail)) return say('tooLarge', null, 'error');
    if (/the longest game/.test(detail)) return say('tooLong', null, 'error');
    say('damaged', null, 'error');
  }

  // What a file's name says of its kind: 1 a recording, 2 a level's text.
  function nameKind(name) {
    return /\.zrec$/i.test(name) ? 1 : /\.txt$/i.test(name) ? 2 : 0;
  }

  // The program's answer to a file (platform/web/share/offered.cpp). `expected`:
  // 0 any kind, 1 a level, 2 a level checked only.
  function take(bytes, name, expected) {
    var at = Module._malloc(Math.max(1, bytes.length));
    Module.HEAPU8.set(bytes, at);
    try {
      return JSON.parse(Module.UTF8ToString(
          Module._WebTakeOfferedFile(at, bytes.length, nameKind(name), expected)));
    } finally {
      Module._free(at);
    }
  }

  function refused(answer, levelOnly) {
    if (answer.why === 'recording') {
      refusedRecording(answer.detail);
    } else if (answer.why === 'not-ours') {
      say(levelOnly ? 'notALevel' : 'notOurs', null, 'error');
    } else if (answer.why === 'bad-level-text') {
      var at = /^(\d+)/.exec(answer.detail || '');
      if (at) say('badLevelText', { line: at[1], detail: answer.detail }, 'error');
      else say('emptyLevelText', null, 'error');
    } else {
      say(answer.why === 'no-room' ? 'noRoom' : 'cannotWrite', null, 'error');
    }
  }

  // Several files at once are a pack of levels: all are checked before any
  // is added, so one bad file adds none. `files`: [bytes, name] pairs.
  function offerPack(files) {
    if (!running) {
      waiting.push([files]);
      return;
    }
    files.sort(function (a, b) { return a[1] < b[1] ? -1 : a[1] > b[1] ? 1 : 0; });
    // A recorded game among levels is told as what it is.
    for (var i = 0; i < files.length; ++i)
      if (nameKind(files[i][1]) === 1) return say('packHasGame', { file: files[i][1] }, 'error');
    for (i = 0; i < files.length; ++i) {
      var checked = files[i][0].length > MaxOffered ? { kind: 'refused', why: 'not-ours' } : take(files[i][0], files[i][1], 2);
      if (checked.kind !== 'level') return say('packRefused', { file: files[i][1] || i + 1 }, 'error');
    }
    var added = [];
    for (i = 0; i < files.length; ++i) {
      var answer = take(files[i][0], files[i][1], 1);
      if (answer.kind !== 'level') return refused(answer, true);
      if (answer.added) Module.zelvanorKeepSaved(answer.path);
      added.push(answer.number + ' (' + answer.code + ')');
    }
    say('packAdded', { count: added.length, levels: added.join(', ') });
  }

  // Hands a file to the program. `levelOnly`: the address asked for a level.
  function offer(bytes, name, levelOnly) {
    if (!running) {
      waiting.push([bytes, name, levelOnly]);
      return;
    }
    if (bytes.length > MaxOffered) return say('tooLarge', null, 'error');
    var answer = take(bytes, name, levelOnly ? 1 : 0);
    if (answer.kind === 'replay') {
      // The recorded game is played from the start on a fresh page.
      var watch = function () {
        try {
          sessionStorage.setItem(OfferedKey, base64(bytes));
        } catch (e) {
          return say('tooLarge', null, 'error');
        }
        var query = new URLSearchParams(location.search);
        query.delete('replay');
        query.delete('level');
        var rest = query.toString();
        location.assign(location.pathname + (rest ? '?' + rest : ''));
      };
      if (replaying || document.body.classList.contains('over')) return watch();
      // A game in progress is the player's: asked first, and kept either way
      // (stopped as a closed window stops it, then watched).
      ZelvanorPage.ask('dropAsk', 'dropYes', 'dropNo', function () {
        afterEnd = watch;
        Module._WebCloseGame();
      });
    } else if (answer.kind === 'level') {
      if (answer.added) Module.zelvanorKeepSaved(answer.path);
      say(answer.added ? 'levelAdded' : 'levelThere', answer);
    } else {
      refused(answer, levelOnly);
    }
  }

  // The bytes at an address of this site or a data: address; null (and the
  // line said) otherwise.
  function fetchOffered(address) {
    var url;
    try {
      url = new URL(address, location.href);
    } catch (e) {
      url = null;
    }
    if (!url || (url.protocol !== 'data:' && url.origin !== location.origin)) {
      say('badAddress', null, 'error');
      return Promise.resolve(null);
    }
    return fetch(url.href, { credentials: 'same-origin' }).then(function (response) {
      if (!response.ok) throw new Error(response.status);
      return response.arrayBuffer();
    }).then(function (buffer) {
      return { bytes: new Uint8Array(buffer), name: url.protocol === 'data:' ? '' : url.pathname };
    }).catch(function () {
      say('fetchFailed', { url: url.protocol === 'data:' ? 'data:' : url.href }, 'error');
      return null;
    });
  }

  function onDrop(event) {
    event.preventDefault();
    var files = Array.prototype.slice.call((event.dataTransfer && event.dataTransfer.files) || []);
    if (files.length === 0) return;
    if (files.some(function (file) { return file.size > MaxOffered; })) return say('tooLarge', null, 'error');
    Promise.all(files.map(function (file) { return file.arrayBuffer(); })).then(function (buffers) {
      if (files.length === 1) return offer(new Uint8Array(buffers[0]), files[0].name, false);
      offerPack(buffers.map(function (buffer, i) { return [new Uint8Array(buffer), files[i].name]; }));
    });
  }

  // ---- what the recorded game played back says of itself
  // (platform/web/share/offered.cpp), one item a line under the page's line.
  function showRecordingInfo(bytes) {
    var facts = recordingFacts(bytes);
    if (facts.refused) return;
    var say = ZelvanorTexts.say;
    var lacking = say('infoNotRecorded', { format: facts.format });
    var items = [['infoProgram', say('infoProgramValue', facts)],
                 ['infoRules', facts.rules === null ? lacking : String(facts.rules)],
                 ['infoLevels', facts.levels === null ? lacking : say('infoLevelsValue', facts.levels)]];
    if (!facts.answers) {
      items.push(['infoAnswers', facts.answers === null ? lacking : say('infoAnswersNone')]);
    } else {
      [['infoName', 'name'], ['infoCode', 'code'], ['infoSpeed', 'speed'], ['infoEffect', 'effect'],
       ['infoSensitivity', 'sensitivity'], ['infoSound', 'sound']].forEach(function (item) {
        var typed = facts.answers[item[1]];
        items.push([item[0], typed === '' ? say('infoNothingTyped') : '« ' + typed + ' »']);
      });
    }
    if (facts.console === null) items.push(['infoConsole', lacking]);
    else if (facts.console.length === 0) items.push(['infoConsole', say('infoConsoleNone')]);
    else facts.console.forEach(function (line) { items.push(['infoConsole', say('infoConsoleValue', line)]); });
    items.push(['infoLength', say(facts.lengthSeconds === null ? 'infoLengthShort' : 'infoLengthValue', facts)]);
    items.push(['infoEnd', say(facts.end.byWindow ? 'infoEndWindow' : 'infoEndProgram', facts.end)]);
    items.push(['infoTakenOver', facts.takenOver === null ? lacking
      : facts.takenOver ? say('infoTakenOverAt', facts.takenOver) : say('infoTakenOverNo')]);

    var box = document.createElement('dl');
    box.id = 'share-info';
    box.title = say('infoTitle');
    items.forEach(function (item) {
      var term = document.createElement('dt');
      term.textContent = say(item[0]);
      var value = document.createElement('dd');
      value.textContent = item[1];
      value.dataset.key = item[0];
      box.appendChild(term);
      box.appendChild(value);
    });
    lineBox.parentNode.insertBefore(box, lineBox.nextSibling);
  }

  // ---- the end of a game: kept, and offered to the hall of fame
  // A watched game the player took over is recorded anew, as the game keeps
  // its last games, in a directory of its own (platform/run.cpp).
  var TakenOverDirectory = '/recordings/taken';
  var takenOver = false;
  function newestTakenOver() {
    var names = Module.FS.readdir(TakenOverDirectory).filter(function (name) { return /^partie-\d+\.zrec$/.test(name); });
    names.sort();
    return TakenOverDirectory + '/' + names[names.length - 1];
  }

  function gameEnded() {
    var bytes = null;
    try {
      if (takenOver) bytes = Module.FS.readFile(newestTakenOver());
      else if (!replaying) bytes = Module.FS.readFile(LastGamePath);
    } catch (e) {
      bytes = null;  // not recorded (the recording could not be made)
    }
    if (!bytes) {
      if (afterEnd) afterEnd();
      return;
    }
    last = { bytes: new Uint8Array(bytes), date: new Date().toISOString() };
    var kept = withStore('readwrite', function (store) { return store.put(last, 'last'); });
    showLastGame();
    if (afterEnd) return kept.then(afterEnd);
    offerToHall();
  }

  function offerToHall() {
    if (!hallBase) return;
    // Only a hall that answers is offered; asking whether it does sends nothing of the game.
    fetch(new URL('health', hallBase).href, { credentials: 'same-origin' }).then(function (response) {
      if (response.ok) sendButton.hidden = false;
    }).catch(function () {});
  }

  function send() {
    if (!last) return;
    sendButton.disabled = true;
    say('sending');
    var bytes = last.bytes;
    var signing = window.crypto && crypto.subtle ? signature(bytes) : Promise.reject(new Error('no keys'));
    signing.catch(function () {
      sendButton.disabled = false;
      say('sendNoKey', null, 'error');
      return null;
    }).then(function (headers) {
      if (!headers) return;
      headers['Content-Type'] = 'application/octet-stream';
      return sendSigned(bytes, headers);
    });
  }

  function sendSigned(bytes, headers) {
    return fetch(new URL('games', hallBase).href, {
      method: 'POST',
      headers: headers,
      body: bytes,
    }).then(function (response) {
      return response.json().then(function (answer) { return { status: response.status, answer: answer }; });
    }).then(function (result) {
      var answer = result.answer;
      if (result.status === 200 || result.status === 201) {
        say(answer.stored === 'new' ? 'sent' : 'sentAlready', answer);
      } else if (result.status >= 400 && result.status < 500 && answer.message) {
        say('sendRefused', { message: answer.message }, 'error');
      } else {
        throw new Error(result.status);
      }
    }).catch(function () {
      sendButton.disabled = false;
      say('sendFailed', null, 'error');
    });
  }

  function makeControls(program) {
    lineBox = document.createElement('div');
    lineBox.id = 'share-line';
    lineBox.setAttribute('role', 'status');
    lineBox.hidden = true;
    var bar = document.getElementById('bar');
    bar.parentNode.insertBefore(lineBox, bar.nextSibling);

    downloadLink = document.createElement('a');
    downloadLink.id = 'share-download';
    downloadLink.textContent = ZelvanorTexts.say('download');
    downloadLink.hidden = true;
    bar.insertBefore(downloadLink, document.getElementById('fullscreen'));

    sendButton = document.createElement('button');
    sendButton.id = 'share-send';
    sendButton.textContent = ZelvanorTexts.say('send');
    sendButton.hidden = true;
    sendButton.addEventListener('click', send);
    document.getElementById('ended').appendChild(sendButton);

    var stage = document.getElementById('stage');
    stage.title = ZelvanorTexts.say('dropHint');
  }

  // Called by the page before the program's scripts load: the command line
  // that records the game, or plays back the one offered, once the offered
  // file is here.
  function attach(module, program, query) {
    if (program !== 'zelvanor') return Promise.resolve();
    Module = module;
    // The program's last line on stderr: why a replay stopped.
    var printed = module.printErr;
    module.printErr = function (text) {
      lastError = text;
      if (printed) printed(text);
    };
    // A hall is asked after only where one is configured: by the address
    // (?hall=PATH) or by the site (<meta name="zelvanor-hall" content="PATH">
    // in game.html); a static host without one is never asked. Only this
    // site's: a link must not be able to send the player's games elsewhere.
    var meta = document.querySelector('meta[name=zelvanor-hall]');
    var configured = query.get('hall') || (meta && meta.content) || '';
    hallBase = null;
    try {
      var asked = configured ? new URL(configured, location.href) : null;
      if (asked && asked.origin === location.origin) hallBase = asked;
    } catch (e) { /* none */ }
    makeControls(program);
    document.addEventListener('dragover', function (event) { event.preventDefault(); });
    document.addEventListener('drop', onDrop);
    withStore('readonly', function (store) { return store.get('last'); }).then(function (kept) {
      if (kept && !last) {
        last = kept;
        showLastGame();
      }
    });

    var started = module.onRuntimeInitialized;
    module.onRuntimeInitialized = function () {
      if (started) started();
      // The program takes files once its start has put the game directory in place.
      setTimeout(function () {
        running = true;
        if (offered) showRecordingInfo(offered);
        waiting.splice(0).forEach(function (args) { (args.length === 1 ? offerPack : offer).apply(null, args); });
      }, 0);
    };
    var ended = module.zelvanorEnded;
    module.zelvanorEnded = function (code) {
      ended(code);
      gameEnded();
    };
    module.zelvanorRecordingRefused = function (detail) {
      // A game is played instead, and recorded as any other.
      replaying = false;
      refusedRecording(detail);
    };
    module.zelvanorRunEnded = function (end) {
      // Stopped by the viewer (Esc), or by the replay's own check (its line is
      // in the program's text, as on the desktop).
      // A level here that is not the one the game was played on is told as
      // other data, as at the start.
      var other = / (\S+) differs from the one the game was played on/.exec(lastError);
      if (end.reached) say('replayReached', end);
      else if (end.exitCode === 0) say('replayStopped');
      else if (other) say('otherData', { file: other[1] }, 'error');
      else say('replayOutOfStep', null, 'error');
      lineBox.dataset.end = JSON.stringify(end);
    };

    // ?level=URL, given again for a pack.
    var levels = query.getAll('level');
    if (levels.length > 0) {
      Promise.all(levels.map(fetchOffered)).then(function (files) {
        if (files.some(function (file) { return !file; })) return;  // the line is said
        if (files.length === 1) offer(files[0].bytes, files[0].name, true);
        else offerPack(files.map(function (file) { return [file.bytes, file.name]; }));
      });
    }
    var stored = null;
    try {
      stored = sessionStorage.getItem(OfferedKey);
      sessionStorage.removeItem(OfferedKey);
    } catch (e) { /* no storage for this page: nothing was offered through it */ }
    var replay = stored ? Promise.resolve({ bytes: fromBase64(stored) })
                        : query.get('replay') ? fetchOffered(query.get('replay')) : Promise.resolve(null);
    return replay.then(function (file) {
      replaying = !!file;
      offered = file ? file.bytes : null;
      // &fast: a timedemo, the game played back as fast as the browser goes.
      var replayOption = query.has('fast') ? '--timedemo' : '--replay';
      module.arguments = (file ? [replayOption, OfferedPath] : ['--record', LastGamePath]).concat(module.arguments);
      // &from=SECONDS: watched from that time of play (a seek back, zelvanor-viewer.js).
      if (file && !query.has('fast') && query.get('from')) module.arguments.unshift('--from', query.get('from'));
      module.preRun = module.preRun || [];
      module.preRun.push(function () {
        try { module.FS.mkdir('/recordings'); } catch (e) { /* already there */ }
        if (file) module.FS.writeFile(OfferedPath, file.bytes);
      });
      if (file) say('replaying');
    });
  }

  // The game watched, again from `seconds` of play on a fresh page (a
  // viewer's seek back, zelvanor-viewer.js), with the viewer's `state` in
  // its address: kept for the page as a dropped game is, or fetched again
  // from its address.
  function watchFrom(seconds, state) {
    var query = new URLSearchParams(location.search);
    Object.keys(state || {}).forEach(function (name) { query.set(name, state[name]); });
    try {
      sessionStorage.setItem(OfferedKey, base64(offered));
    } catch (e) {
      if (!query.get('replay')) return say('tooLarge', null, 'error');
    }
    query.set('from', seconds);
    location.assign(location.pathname + '?' + query.toString());
  }

  return {
    attach: attach,
    watchFrom: watchFrom,
    // The game watched goes on live (zelvanor-viewer.js): it ends as a game played.
    takenOver: function () {
      replaying = false;
      takenOver = true;
    },
    // For the tests: the last game played, as kept.
    lastGame: function () { return last; },
  };
})();
