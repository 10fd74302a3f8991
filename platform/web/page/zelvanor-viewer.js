// The bar of a recorded game watched on the game's page: the viewer's
// controls as buttons a finger can press (the keys do the same), and where
// the replay stands. It appears with the program's first word of where it
// is (Module.zelvanorCaption), so only a replay's page has it, and goes at
// the end or once the player takes the game over (an empty caption).
'use strict';

var ZelvanorViewer = (function () {
  // The program's numbers for its controls (platform/record/viewer.h).
  var Controls = {
    playPause: 0, step: 1, forward: 2, back: 3, nextMarker: 4, previousMarker: 5,
    faster: 6, slower: 7, stop: 8, takeOver: 9,
  };
  // In the order of the bar: the control, its sign, its text (which names its key).
  var Buttons = [
    ['previousMarker', '⏮', 'viewerPrevious'],
    ['back', '−10 s', 'viewerBack'],
    ['playPause', '⏸', 'viewerPause'],
    ['step', '▸|', 'viewerStep'],
    ['forward', '+10 s', 'viewerForward'],
    ['nextMarker', '⏭', 'viewerNext'],
    ['slower', '−', 'viewerSlower'],
    ['faster', '+', 'viewerFaster'],
    ['takeOver', null, 'viewerTakeOver'],
  ];
  var Fractions = { '0.25': '¼', '0.5': '½' };

  var bar = null, caption = null, playButton = null;
  // As the last caption told: paused, and the speed as doublings of the normal one.
  var paused = false, doublings = 0;

  function say(name, values) { return ZelvanorTexts.say(name, values); }

  function build(module) {
    bar = document.createElement('div');
    bar.id = 'viewer';
    bar.setAttribute('role', 'toolbar');
    bar.setAttribute('aria-label', say('viewerBar'));
    Buttons.forEach(function (entry) {
      var button = document.createElement('button');
      button.type = 'button';
      button.dataset.control = entry[0];
      button.textContent = entry[1] || say(entry[2]);
      button.title = say(entry[2]);
      button.setAttribute('aria-label', say(entry[2]));
      // A button never keeps the focus: Space and Enter stay the viewer's keys.
      button.addEventListener('mousedown', function (event) { event.preventDefault(); });
      button.addEventListener('click', function () { press(module, entry[0]); });
      if (entry[0] === 'playPause') playButton = button;
      bar.appendChild(button);
    });
    caption = document.createElement('span');
    caption.className = 'caption';
    caption.setAttribute('aria-live', 'off');
    bar.appendChild(caption);
    var stage = document.getElementById('stage');
    stage.parentNode.insertBefore(bar, stage.nextSibling);
  }

  function press(module, control) {
    if (!module._WebViewerPress) return;
    module._WebViewerPress(Controls[control]);
  }

  function hide() {
    if (bar) bar.hidden = true;
  }

  // The program's words ("0:42 / 6:37 x2 pause 2/9 repères") in the page's language.
  function show(text) {
    var m = /^(\d+:\d\d) \/ (\d+:\d\d) x([\d.]+)( pause)? (\d+)\/(\d+) repères$/.exec(text);
    paused = !!(m && m[4]);
    if (m) doublings = Math.round(Math.log2(Number(m[3])));
    if (m)
      text = say('viewerCaption', {
        time: m[1], length: m[2], speed: Fractions[m[3]] || m[3], passed: m[5], markers: m[6],
      }) + (paused ? say('viewerPaused') : '');
    caption.textContent = text;
    playButton.textContent = paused ? '▶' : '⏸';
    playButton.setAttribute('aria-label', say(paused ? 'viewerPlay' : 'viewerPause'));
    bar.classList.toggle('paused', paused);
  }

  function attach(module) {
    module.zelvanorCaption = function (text) {
      // Nothing to tell: the game was taken over, and is the player's from here.
      if (text === '') {
        hide();
        if (window.ZelvanorShare) ZelvanorShare.takenOver();
        return;
      }
      if (!bar) build(module);
      if (bar.hidden) return;
      show(text);
    };
    // A seek back starts the game again on a fresh page, at that time, paused
    // and at the speed it was.
    module.zelvanorRunAgainFrom = function (seconds) {
      if (window.ZelvanorShare) ZelvanorShare.watchFrom(seconds, { paused: paused ? 1 : 0, speed: doublings });
    };
    var query = new URLSearchParams(location.search);
    var again = { paused: query.get('paused') === '1', speed: Number(query.get('speed')) || 0 };
    if (again.paused || again.speed) {
      // Pressed before the first pass: the replay lands on its time already paused.
      var initialized = module.onRuntimeInitialized;
      module.onRuntimeInitialized = function () {
        if (initialized) initialized();
        if (again.paused) module._WebViewerPress(Controls.playPause);
        for (var i = 0; i < Math.min(Math.abs(again.speed), 5); ++i)
          module._WebViewerPress(again.speed > 0 ? Controls.faster : Controls.slower);
      };
    }
    var ended = module.zelvanorEnded;
    module.zelvanorEnded = function (code) {
      hide();
      ended(code);
    };
  }

  return { attach: attach, controls: Controls };
})();
