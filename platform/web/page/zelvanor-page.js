// What a program's page gives it: the canvas it draws on, the text lines it
// writes, the sound, full screen, the mouse capture and its end, in the
// page's language (texts.js). Used by game.html and editor.html:
// ZelvanorPage.start('zelvanor', ['fonds']).
'use strict';

var ZelvanorPage = (function () {
  var canvas, context, panel, stage, ended, status, mouseHint;
  var audio = null;
  var aspect = 4 / 3;
  var linesWritten = 0;
  // frames: pictures put on the canvas; drawnAt: when the last ones were (ms).
  var stats = { frames: 0, shown: 0, drawnAt: new Float64Array(4096), started: performance.now() };

  // The program's picture lives in its memory; the rows it changed are put
  // on the canvas once a display refresh, however often the program shows.
  var image = null, imageAt = 0;
  var dirtyTop = 200, dirtyEnd = 0, drawAsked = false;

  function draw() {
    drawAsked = false;
    if (dirtyEnd <= dirtyTop) return;
    var heap = Module.HEAPU8;
    // The memory may have grown (a new buffer) since the last picture.
    if (!image || image.data.buffer !== heap.buffer || image.data.byteOffset !== imageAt)
      image = new ImageData(new Uint8ClampedArray(heap.buffer, imageAt, 320 * 200 * 4), 320, 200);
    context.putImageData(image, 0, 0, 0, dirtyTop, 320, dirtyEnd - dirtyTop);
    dirtyTop = 200;
    dirtyEnd = 0;
    stats.drawnAt[stats.frames % stats.drawnAt.length] = performance.now();
    stats.frames++;
  }

  function show(heap, at, top, rows) {
    imageAt = at;
    dirtyTop = Math.min(dirtyTop, top);
    dirtyEnd = Math.max(dirtyEnd, top + rows);
    stats.shown++;
    if (!drawAsked) {
      drawAsked = true;
      requestAnimationFrame(draw);
    }
  }

  function fit() {
    // The largest picture at the chosen aspect that the stage holds.
    var width = stage.clientWidth, height = stage.clientHeight;
    if (width / height > aspect) width = height * aspect;
    else height = width / aspect;
    canvas.style.width = Math.floor(width) + 'px';
    canvas.style.height = Math.floor(height) + 'px';
  }

  function line(text, kind) {
    var row = document.createElement('div');
    row.textContent = ZelvanorTexts.line(text);
    linesWritten++;
    document.body.classList.add('said');
    if (kind) row.className = kind;
    panel.appendChild(row);
    panel.scrollTop = panel.scrollHeight;
  }

  function startAudio() {
    if (audio || !window.AudioContext) return;
    try {
      audio = new AudioContext();
      // The speaker's queue is mixed by the program, a buffer at a time.
      var node = audio.createScriptProcessor(1024, 0, 1);
      var silent = 0;
      node.onaudioprocess = function (event) {
        var out = event.outputBuffer.getChannelData(0);
        var at = Module._WebMixSpeaker(out.length) >> 1;
        var samples = Module.HEAP16;
        var heard = false;
        for (var i = 0; i < out.length; ++i) {
          out[i] = samples[at + i] / 32768;
          heard = heard || out[i] !== 0;
        }
        // A silent speaker costs nothing: after a second of silence the
        // sound stops until the next tone (zelvanorTone).
        silent = heard ? 0 : silent + out.length;
        if (silent >= audio.sampleRate) {
          silent = 0;
          audio.suspend();
        }
      };
      node.connect(audio.destination);
      audio.resume();
      Module._WebSpeakerStarted(audio.sampleRate);
    } catch (e) {
      console.warn('zelvanor: no sound (' + e + ')');
    }
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
      return;
    }
    stage.requestFullscreen().then(function () {
      // In full screen the browser lets Esc through to the game; holding Esc leaves.
      if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(['Escape']);
    }).catch(function (e) { console.warn('zelvanor: no full screen (' + e + ')'); });
  }

  // A hosted site's files carry a hash of their content in their names; its
  // pages say which (ZelvanorFiles, written by scripts/web-site.mjs).
  function located(name) {
    return (window.ZelvanorFiles && window.ZelvanorFiles[name]) || name;
  }

  // The helper programs the site carries (the editor's level checker), each
  // run in a worker: one at a time, as on the desktop.
  var helperPrograms = ['zelvanor-levels'];
  function helpers() {
    var running = null, output = null;
    return {
      start: function (name, args) {
        if (running || helperPrograms.indexOf(name) < 0 || !window.Worker) return 0;
        try {
          running = new Worker(located('zelvanor-helper-worker.js'));
        } catch (e) {
          return 0;  // a page opened from the disk may start none
        }
        output = null;
        running.onmessage = function (event) {
          output = event.data.code === 0 ? event.data.output : '';
          running.terminate();
        };
        running.onerror = function (event) {
          event.preventDefault();
          output = '';
          running.terminate();
        };
        running.postMessage({ program: name, arguments: args, files: window.ZelvanorFiles || {} });
        return 1;
      },
      // null while it runs; then what it printed (nothing when it failed).
      output: function () { return output; },
      forget: function () {
        running = null;
        output = null;
      },
    };
  }

  // The status the loader gives ("Downloading data... (5/10)"), in the page's language.
  function setStatus(text) {
    if (!status || status.className === 'error') return;  // the loading failed: that stays said
    var downloading = /^Downloading data\.\.\. \((\d+)\/(\d+)\)$/.exec(text);
    if (downloading)
      text = ZelvanorTexts.say('downloading',
        { percent: Math.floor(100 * downloading[1] / Math.max(1, downloading[2])) });
    else if (/^Running/.test(text) || /^Preparing/.test(text)) text = ZelvanorTexts.say('starting');
    status.textContent = text;
  }

  // A question over the picture with two answers; `yes` runs on the first.
  function ask(question, yesText, noText, yes) {
    var box = document.getElementById('ask');
    if (!box) {
      box = document.createElement('div');
      box.id = 'ask';
      box.setAttribute('role', 'alertdialog');
      box.innerHTML = '<p></p><button class="yes"></button> <button class="no"></button>';
      stage.appendChild(box);
    }
    box.querySelector('p').textContent = ZelvanorTexts.say(question);
    var yesButton = box.querySelector('.yes'), noButton = box.querySelector('.no');
    yesButton.textContent = ZelvanorTexts.say(yesText);
    noButton.textContent = ZelvanorTexts.say(noText);
    yesButton.onclick = function () { box.hidden = true; yes(); };
    noButton.onclick = function () { box.hidden = true; };
    box.hidden = false;
    noButton.focus();
  }

  // A hosted site (its files named by content) keeps itself for offline play,
  // once the title shows: on a slow line the copy would otherwise share it
  // with the files the first picture waits for.
  var kept = false;
  function keepOffline() {
    if (kept) return;
    kept = true;
    if (window.ZelvanorFiles && navigator.serviceWorker)
      navigator.serviceWorker.register('sw.js').catch(function (e) { console.warn('zelvanor: not kept offline (' + e + ')'); });
  }

  function start(program, args) {
    ZelvanorTexts.apply(document);
    canvas = document.getElementById('canvas');
    // Drawn straight to the screen, not through the page's own frames: half
    // the page's work for each picture in Chromium.
    context = canvas.getContext('2d', { desynchronized: true });
    mouseHint = document.getElementById('mouse');
    panel = document.getElementById('text');
    stage = document.getElementById('stage');
    ended = document.getElementById('ended');
    status = document.getElementById('status');
    var query = new URLSearchParams(location.search);
    if (query.get('aspect') === 'off') aspect = 320 / 200;
    var options = [];
    if (query.get('rate')) options.push('--rate', query.get('rate'));
    window.addEventListener('resize', fit);
    document.addEventListener('fullscreenchange', fit);
    canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    if (!window.ZelvanorShare) {
      // Only the game's page takes files (zelvanor-share.js): elsewhere the
      // browser would leave the page for the file, and an unsaved level with it.
      document.addEventListener('dragover', function (e) { e.preventDefault(); });
      document.addEventListener('drop', function (e) {
        e.preventDefault();
        line(ZelvanorTexts.say('dropOnGame'));
      });
    }
    var button = document.getElementById('fullscreen');
    if (button) button.addEventListener('click', toggleFullscreen);
    fit();

    // A file of the program that cannot be fetched (the connection lost, a
    // host missing one) fails in the loader's own handlers, where nothing
    // tells the player: the page would say it is loading for ever.
    var started = false;
    window.addEventListener('error', function (event) {
      if (started || !status) return;
      var detail = event.message || (event.target && (event.target.src || event.target.href)) || '';
      status.textContent = ZelvanorTexts.say('loadFailed', { detail: detail });
      status.className = 'error';
      started = true;  // one line: what failed first
    }, true);

    window.Module = {
      arguments: options.concat(args),
      canvas: canvas,
      locateFile: function (name) { return located(name); },
      print: function (text) { line(text); },
      printErr: function (text) { console.warn(text); line(text, 'error'); },
      setStatus: setStatus,
      zelvanorShow: show,
      // held: the game has the mouse (captured, or following the pointer).
      zelvanorMouse: function (held) {
        if (mouseHint) mouseHint.hidden = held;
      },
      zelvanorGraphics: function (on) {
        document.body.classList.toggle('graphics', on);
        if (on) keepOffline();
      },
      zelvanorGesture: startAudio,
      zelvanorTone: function () {
        if (audio && audio.state === 'suspended' && !document.body.classList.contains('over')) audio.resume();
      },
      zelvanorToggleFullscreen: toggleFullscreen,
      zelvanorAskBeforeLeaving: function () {
        ask('leaveAsk', 'leaveYes', 'leaveNo', function () { Module._WebLeaveConfirmed(); });
      },
      zelvanorTextLine: function (text) { line(text); },
      zelvanorEnded: function (code) {
        draw();  // the last picture stays
        if (document.pointerLockElement) document.exitPointerLock();
        if (audio) audio.suspend();
        document.body.classList.add('over');
        if (mouseHint) mouseHint.hidden = true;
        // The bar no longer tells how to take the mouse: there is nothing left to play.
        var help = document.querySelector('#bar .help');
        if (help) help.innerHTML = ZelvanorTexts.say(program === 'zelvanor-editor' ? 'editorOver' : 'gameOver');
        if (code !== 0) line(ZelvanorTexts.say('endedWithCode', { program: program, code: code }), 'error');
        else if (program === 'zelvanor-editor' && linesWritten === 0) line(ZelvanorTexts.say('editorLeft'));
        ended.hidden = false;
      },
      onRuntimeInitialized: function () { started = true; },
      zelvanorStats: stats,
      zelvanorProgram: program,
      zelvanorHelper: helpers(),
    };
    if (window.ZelvanorTouch) ZelvanorTouch.attach(window.Module, program);
    // The game's page may first fetch a game or a level it was given (zelvanor-share.js).
    var ready = window.ZelvanorShare ? ZelvanorShare.attach(window.Module, program, query) : Promise.resolve();
    ready.then(function () {
      ['zelvanor-data.js', program + '.js'].forEach(function (name) {
        var script = document.createElement('script');
        script.src = located(name);
        script.async = false;  // in order: the data loader first
        document.body.appendChild(script);
      });
    });
  }

  return { start: start, stats: stats, ask: ask, keepOffline: keepOffline };
})();
