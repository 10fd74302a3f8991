// What a program's page gives it: the canvas it draws on, the text lines it
// writes, the sound, full screen, the mouse capture and its end. Used by
// game.html and editor.html: ZelvanorPage.start('zelvanor', ['fonds']).
'use strict';

var ZelvanorPage = (function () {
  var canvas, context, picture, panel, stage, ended, status;
  var audio = null;
  var aspect = 4 / 3;
  var stats = { frames: 0, started: performance.now() };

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
    row.textContent = text;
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
      node.onaudioprocess = function (event) {
        var out = event.outputBuffer.getChannelData(0);
        var at = Module._WebMixSpeaker(out.length) >> 1;
        var samples = Module.HEAP16;
        for (var i = 0; i < out.length; ++i) out[i] = samples[at + i] / 32768;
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

  function start(program, args) {
    canvas = document.getElementById('canvas');
    context = canvas.getContext('2d');
    picture = context.createImageData(320, 200);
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
    var button = document.getElementById('fullscreen');
    if (button) button.addEventListener('click', toggleFullscreen);
    fit();

    window.Module = {
      arguments: options.concat(args),
      canvas: canvas,
      locateFile: function (name) { return located(name); },
      print: function (text) { line(text); },
      printErr: function (text) { console.warn(text); line(text, 'error'); },
      setStatus: function (text) { if (status) status.textContent = text; },
      zelvanorShow: function (bytes) {
        picture.data.set(bytes);
        context.putImageData(picture, 0, 0);
        stats.frames++;
      },
      zelvanorGraphics: function (on) { document.body.classList.toggle('graphics', on); },
      zelvanorGesture: startAudio,
      zelvanorToggleFullscreen: toggleFullscreen,
      zelvanorTextLine: function (text) { line(text); },
      zelvanorEnded: function (code) {
        if (document.pointerLockElement) document.exitPointerLock();
        if (audio) audio.suspend();
        document.body.classList.add('over');
        if (code !== 0) line(program + ' ended with code ' + code, 'error');
        ended.hidden = false;
      },
      zelvanorStats: stats,
      zelvanorProgram: program,
    };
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

  return { start: start, stats: stats };
})();
