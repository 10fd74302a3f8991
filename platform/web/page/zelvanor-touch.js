// A finger on the picture, an on-screen keyboard, and a page the player
// leaves for a while. In the game a drag moves the paddle as a trackpad
// moves a pointer (anywhere over the picture, so the finger never hides the
// paddle), a tap is the left button, a tap of two fingers the right one
// (the pause). In the editor the pointer is under the finger and a finger
// held down paints; two fingers save. While the program waits for typed text,
// a tap brings up the keyboard (a numeric one at the numeric prompts) and
// what it types reaches the program as keys. Used by game.html and editor.html.
'use strict';

var ZelvanorTouch = (function () {
  var TapMs = 350;     // longer than this is a press, not a tap
  var TapSlack = 12;   // page pixels a tap may wander
  var Keep = '  ';     // the text field's content, so that an erase has something to erase

  var Module = null, canvas = null, field = null, editor = false;
  var fingers = 0;     // the most fingers down at once in this touch
  var startX = 0, startY = 0, lastX = 0, lastY = 0, startedAt = 0, wandered = false;
  var painting = false;

  function ready() {
    return Module && Module._WebFingerMoved && Module.calledRun;
  }

  function typingWanted() {
    return ready() ? Module._WebTypingWanted() : 0;
  }

  // ---- the on-screen keyboard, through a text field kept out of sight
  function makeField() {
    field = document.createElement('input');
    field.id = 'typing';
    field.type = 'text';
    field.autocomplete = 'off';
    field.setAttribute('autocorrect', 'off');
    field.setAttribute('autocapitalize', 'characters');
    field.spellcheck = false;
    field.enterKeyHint = 'enter';
    field.setAttribute('aria-label', ZelvanorTexts.say('typingField'));
    field.value = Keep;
    document.body.appendChild(field);
    field.addEventListener('input', function (event) {
      if (!ready()) return;
      var value = field.value;
      if (value.length < Keep.length) {
        for (var i = value.length; i < Keep.length; ++i) Module._WebTypedKey(2);
      } else {
        var typed = value.slice(Keep.length);
        if (typed.indexOf('\n') >= 0) typed = typed.replace(/\n/g, '');
        if (typed) typeText(typed);
      }
      if (event.inputType === 'insertLineBreak') Module._WebTypedKey(1);
      field.value = Keep;
      field.setSelectionRange(Keep.length, Keep.length);
    });
    // An on-screen keyboard's Enter and erase come as key presses that name
    // no key of a real keyboard (no code): the program's own key handler
    // takes the others, and keeps them from the field.
    field.addEventListener('keydown', function (event) {
      if (event.code || !ready()) return;
      if (event.key === 'Enter') Module._WebTypedKey(1);
      else if (event.key === 'Backspace') Module._WebTypedKey(2);
      else return;
      event.preventDefault();
    });
  }

  function typeText(text) {
    var bytes = new TextEncoder().encode(text);
    var at = Module._malloc(bytes.length + 1);
    Module.HEAPU8.set(bytes, at);
    Module.HEAPU8[at + bytes.length] = 0;
    try {
      Module._WebTyped(at);
    } finally {
      Module._free(at);
    }
  }

  function showKeyboard(kind) {
    field.inputMode = kind === 2 ? 'decimal' : 'text';
    field.value = Keep;
    field.focus({ preventScroll: true });
    field.setSelectionRange(Keep.length, Keep.length);
  }

  // The keyboard goes once the program no longer waits for text.
  // and its kind follows the prompt's (a number after a name).
  function watchKeyboard() {
    if (document.activeElement !== field) return;
    var wanted = typingWanted();
    if (wanted === 0) field.blur();
    else if (field.inputMode !== (wanted === 2 ? 'decimal' : 'text')) showKeyboard(wanted);
  }

  // ---- fingers
  function onStart(event) {
    event.preventDefault();
    var touch = event.changedTouches[0];
    if (fingers === 0) {
      // A new touch: the first finger (or several at once) down.
      startX = lastX = touch.clientX;
      startY = lastY = touch.clientY;
      startedAt = performance.now();
      wandered = false;
      painting = false;
      if (editor && ready() && event.touches.length === 1) Module._WebFingerAt(touch.clientX, touch.clientY);
    } else if (painting && ready()) {
      // A second finger stops the paint: two fingers are the right button.
      Module._WebFingerButton(1, 0);
      painting = false;
    }
    fingers = Math.max(fingers, event.touches.length);
  }

  function onMove(event) {
    event.preventDefault();
    if (!ready() || fingers !== 1) return;
    var touch = event.touches[0];
    if (Math.abs(touch.clientX - startX) > TapSlack || Math.abs(touch.clientY - startY) > TapSlack) wandered = true;
    if (editor) {
      Module._WebFingerAt(touch.clientX, touch.clientY);
      // A finger that moves paints, as a mouse moved with its button held.
      if (wandered && !painting) {
        painting = true;
        Module._WebFingerButton(1, 1);
      }
    } else {
      Module._WebFingerMoved(touch.clientX - lastX, touch.clientY - lastY);
    }
    lastX = touch.clientX;
    lastY = touch.clientY;
  }

  function onEnd(event) {
    event.preventDefault();
    if (event.touches.length > 0) return;
    if (!ready()) {
      fingers = 0;
      return;
    }
    var tap = !wandered && performance.now() - startedAt < TapMs;
    if (painting) {
      Module._WebFingerButton(1, 0);
    } else if (tap || (editor && fingers === 1)) {
      var bit = fingers >= 2 ? 2 : 1;
      var wanted = typingWanted();
      if (wanted && bit === 1) {
        showKeyboard(wanted);
      } else {
        // The machine holds a short press long enough for the program to see it.
        Module._WebFingerButton(bit, 1);
        Module._WebFingerButton(bit, 0);
      }
    }
    painting = false;
    fingers = 0;
  }

  function attach(module, program) {
    Module = module;
    editor = program === 'zelvanor-editor';
    canvas = document.getElementById('canvas');
    makeField();
    var options = { passive: false };
    canvas.addEventListener('touchstart', onStart, options);
    canvas.addEventListener('touchmove', onMove, options);
    canvas.addEventListener('touchend', onEnd, options);
    canvas.addEventListener('touchcancel', onEnd, options);
    // Nothing over the picture scrolls, zooms or goes back a page.
    document.getElementById('stage').addEventListener('touchmove', function (event) {
      event.preventDefault();
    }, options);
    setInterval(watchKeyboard, 300);
    document.addEventListener('visibilitychange', function () {
      if (Module._WebPageHidden) Module._WebPageHidden(document.visibilityState === 'hidden' ? 1 : 0);
    });
    if (window.matchMedia && matchMedia('(pointer: coarse)').matches) {
      // A phone's player is told how to play with a finger.
      document.body.classList.add('touch');
      var help = document.querySelector('#bar .help');
      if (help) help.innerHTML = ZelvanorTexts.say(editor ? 'editorTouchHelp' : 'gameTouchHelp');
    }
  }

  return { attach: attach };
})();
