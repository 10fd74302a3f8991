// The mouse and the keyboard from the browser's events, passed to the PC
// core's hand: the pointer captured (pointer lock) and moved by relative
// motion, or following the page's own pointer where the lock is missing or
// refused; keys by their place, letter and text (keycodes.cpp), the
// browser's own keys left to it.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <span>
#include <string_view>

#include "platform/pc/answers.h"
#include "platform/pc/pc.h"
#include "platform/platform.h"
#include "platform/record/viewer.h"
#include "platform/web/keycodes.h"
#include "platform/web/machine.h"

namespace {

constexpr const char* Canvas = "#canvas";

// Who has the mouse.
enum class Mouse {
    Free,       // the page's: a click on the picture asks the browser for the lock
    Locked,     // the game's, captured: relative motion
    Following,  // the game's without the lock: the pointer is where the page's pointer is
};
Mouse mouse = Mouse::Free;
bool lockExists = true;  // the browser has pointer lock at all

// Esc frees a captured mouse, and the browser keeps that key press for itself.
// The press is the program's all the same ("Esc goes to the game"): when the
// lock goes without the page asking and without the window losing the focus,
// the program is given an Esc, unless it saw one of its own just before.
constexpr double EscapeSameTapMs = 500;
double escapeSeenAt = -1e9;   // an Esc key-down reached the page
double escapeGivenAt = -1e9;  // the program was given the Esc the browser kept

// In the editor, Esc ends the run and the level painted is lost: once the
// designer has painted (any click on the picture), the page asks first.
bool isEditor = false;
bool editorTouched = false;
bool leaveConfirmed = false;
EM_JS(void, WebAskBeforeLeaving, (), { Module.zelvanorAskBeforeLeaving(); });

// The editor's keys that are the browser's on other pages.
constexpr std::string_view editorKeys[] = {"F1", "F2", "F5", "F6", "Ctrl+z", "Ctrl+y"};
std::span<const std::string_view> programKeys;

// clang-format off
EM_JS(void, WebUserGesture, (), { Module.zelvanorGesture(); });
EM_JS(void, WebToggleFullscreen, (), { Module.zelvanorToggleFullscreen(); });
EM_JS(int, WebLockExists, (), {
    var canvas = Module.canvas;
    return canvas && canvas.requestPointerLock && 'pointerLockElement' in document ? 1 : 0;
});
// Asks for the lock in the click's own handler. A refusal comes as
// pointerlockerror; the promise some browsers also return is not left unhandled.
// A browser that never answers (neither grants nor refuses) is taken as a
// refusal after a second, so the game follows the pointer instead of
// waiting on the title for ever.
EM_JS(void, WebRequestLock, (), {
    var answered = false;
    var answer = function() { answered = true; };
    document.addEventListener('pointerlockchange', answer, { once: true });
    document.addEventListener('pointerlockerror', answer, { once: true });
    setTimeout(function() {
        document.removeEventListener('pointerlockchange', answer);
        document.removeEventListener('pointerlockerror', answer);
        if (!answered && !document.pointerLockElement) document.dispatchEvent(new Event('pointerlockerror'));
    }, 1000);
    try {
        var asked = Module.canvas.requestPointerLock();
        if (asked && asked.catch) asked.catch(function() {});
    } catch (e) {
        setTimeout(function() { document.dispatchEvent(new Event('pointerlockerror')); });
    }
});
// Where the page's pointer is over the picture, as fractions of its size.
EM_JS(void, WebPointerOnCanvas, (double clientX, double clientY, double* at), {
    var box = Module.canvas.getBoundingClientRect();
    HEAPF64[at >> 3] = (clientX - box.left) / box.width;
    HEAPF64[(at >> 3) + 1] = (clientY - box.top) / box.height;
});
// After a lock that went by itself, looks a moment later (a lost focus may be
// told after the lock's end) and calls WebMouseFreedByKey when it was Esc.
EM_JS(void, WebWatchFreedMouse, (), {
    setTimeout(function() {
        if (document.hasFocus() && document.visibilityState === 'visible') Module._WebMouseFreedByKey();
    }, 50);
    Module.zelvanorMouse(false);
});
EM_JS(void, WebMouseShown, (int held), { Module.zelvanorMouse(!!held); });
// Tells WebCanvasSized the picture's size on the page whenever it changes, so
// that a captured mouse's motion does not ask the page's layout at every event.
EM_JS(void, WebWatchCanvasSize, (), {
    if (!window.ResizeObserver) return;
    Module.zelvanorCanvasWatch = new ResizeObserver(function(entries) {
        var box = entries[entries.length - 1].contentRect;
        Module._WebCanvasSized(box.width, box.height);
    });
    Module.zelvanorCanvasWatch.observe(Module.canvas);
});
EM_JS(void, WebStopWatchingCanvas, (), {
    if (Module.zelvanorCanvasWatch) Module.zelvanorCanvasWatch.disconnect();
});
// clang-format on

// The picture's size on the page in CSS pixels, while it is watched; 0 until
// the first report, or where the browser cannot watch it.
double canvasWidth = 0, canvasHeight = 0;

void AskForLock() {
    WebRequestLock();
}

void Follow(const EmscriptenMouseEvent& event) {
    double at[2];
    WebPointerOnCanvas(event.clientX, event.clientY, at);
    HandPointedAt(at[0], at[1]);
}

// The viewer's keys and the bar's buttons, kept until the program's turn
// (HandViewerPresses, from the host's TakeEvents): a seek back runs the
// program again from its start, which a browser's event handler, outside
// the program's stack, could not.
struct ViewerPress {
    KeyUsage key;
    uint16_t modifiers;
    int command;  // a ViewerCommand, or -1 for a key
};
ViewerPress viewerPresses[16];
int viewerPressCount = 0;

// A press beyond what the program has taken yet is dropped: a key held
// down repeats faster than a seek may land.
void Keep(const ViewerPress& press) {
    if (viewerPressCount < int(std::size(viewerPresses))) viewerPresses[viewerPressCount++] = press;
}

uint16_t ButtonBit(unsigned short button) {
    return button == 0 ? 1 : button == 2 ? 2 : button == 1 ? 4 : 0;
}

// An Esc for the program, unless it would throw away the editor's level
// unasked: then the page asks, and WebLeaveConfirmed gives it.
// A click that reaches the program while it waits for no typed line may
// paint: the level may then hold work the designer would lose.
void NoteEditorClick() {
    if (!ThePc().waitingForKey) editorTouched = true;
}

bool EscapeMayGo() {
    if (!isEditor || !editorTouched || leaveConfirmed) return true;
    WebAskBeforeLeaving();
    return false;
}

EM_BOOL OnMouseDown(int, const EmscriptenMouseEvent* event, void*) {
    WebUserGesture();  // the first click or key also lets the sound start
    switch (mouse) {
        case Mouse::Free:
            // A recorded game watched has no use for the mouse: it stays the
            // page's, for the viewer's buttons.
            if (!HandCounts()) return EM_TRUE;
            // This click only gives the game the mouse back, as on the desktop
            // when the window gets the focus again.
            AskForLock();
            return EM_TRUE;
        case Mouse::Following:
            // A refusal lasts only until this click: it asks again.
            if (lockExists) AskForLock();
            Follow(*event);
            break;
        case Mouse::Locked:
            break;
    }
    NoteEditorClick();
    HandButton(ButtonBit(event->button), true);
    return EM_TRUE;
}

EM_BOOL OnMouseUp(int, const EmscriptenMouseEvent* event, void*) {
    HandButton(ButtonBit(event->button), false);
    return EM_FALSE;
}

EM_BOOL OnMouseMove(int, const EmscriptenMouseEvent* event, void*) {
    if (mouse == Mouse::Following) {
        Follow(*event);
    } else if (mouse == Mouse::Locked) {
        double width = canvasWidth, height = canvasHeight;
        if (width <= 0 || height <= 0) emscripten_get_element_css_size(Canvas, &width, &height);
        int w = std::max(1, static_cast<int>(width)), h = std::max(1, static_cast<int>(height));
        HandMoved(event->movementX, event->movementY, w, h);
    }
    return EM_FALSE;
}

EM_BOOL OnPointerLockChange(int, const EmscriptenPointerlockChangeEvent* event, void*) {
    if (event->isActive) {
        mouse = Mouse::Locked;
        WebMouseShown(1);
        return EM_FALSE;
    }
    // Buttons held when the lock went would otherwise stay down for ever.
    HandLetGo();
    if (mouse == Mouse::Locked) {
        mouse = Mouse::Free;
        WebWatchFreedMouse();
    }
    return EM_FALSE;
}

EM_BOOL OnPointerLockError(int, const void*, void*) {
    // The browser refuses the lock for a while after Esc freed the mouse, and
    // some embedded pages refuse it always: meanwhile the game follows the
    // page's pointer, and the next click asks again.
    if (mouse == Mouse::Free) {
        mouse = Mouse::Following;
        WebMouseShown(1);
    }
    return EM_FALSE;
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void*) {
    HandLetGo();
    return EM_FALSE;
}

EM_BOOL OnKey(int eventType, const EmscriptenKeyboardEvent* event, void*) {
    bool down = eventType == EMSCRIPTEN_EVENT_KEYDOWN;
    std::string_view code(event->code, strnlen(event->code, sizeof event->code));
    std::string_view key(event->key, strnlen(event->key, sizeof event->key));
    // An on-screen keyboard's key: what it typed comes as the text field's
    // input (zelvanor-touch.js), which a key press held back here would stop.
    if (key == "Unidentified" || key == "Process") return EM_FALSE;
    KeyRoute route =
        RouteFromBrowser(code, key, event->ctrlKey, event->altKey, event->metaKey, programKeys);
    if (route == RouteFullScreen) {
        if (down && !event->repeat) WebToggleFullscreen();
        return EM_TRUE;
    }
    BrowserKeyPress press =
        PressFromBrowser(code, key, event->ctrlKey, event->altKey, event->shiftKey);
    // A hand the program does not take (a recorded game watched) presses the
    // viewer's controls, by what the keys type on this layout, in the
    // program's own turn.
    if (!HandCounts() && press.key != KeyEscape) {
        press.key = ViewerKeyFromBrowser(code, key);
        if (down && press.key != KeyNone) Keep({press.key, press.modifiers, -1});
        return press.key != KeyNone ? EM_TRUE : EM_FALSE;
    }
    if (route == RouteBrowser) {
        // A key let go is let go for the program too, whatever is held with it.
        if (!down) HandKey(press.key, press.letter, press.modifiers, false);
        return EM_FALSE;
    }
    if (down) {
        WebUserGesture();
        if (press.key == KeyEscape) {
            // The browser may also pass on the Esc it freed the mouse with.
            if (NowMs() - escapeGivenAt < EscapeSameTapMs) return EM_TRUE;
            escapeSeenAt = NowMs();
            if (!EscapeMayGo()) return EM_TRUE;
        }
    }
    // Held keys repeat here as the BIOS repeated them.
    HandKey(press.key, press.letter, press.modifiers, down);
    if (down && !press.text.empty()) HandText(press.text);
    return EM_TRUE;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void WebCanvasSized(double width, double height) {
    canvasWidth = width;
    canvasHeight = height;
}

// The lock went, the window still has the focus: the browser took an Esc.
extern "C" EMSCRIPTEN_KEEPALIVE void WebMouseFreedByKey() {
    if (NowMs() - escapeSeenAt < EscapeSameTapMs) return;
    escapeGivenAt = NowMs();
    if (!EscapeMayGo()) return;
    // A tap: the core shows a quick key long enough for the program to see it.
    HandKey(KeyEscape, 0, 0, true);
    HandKey(KeyEscape, 0, 0, false);
}

// The designer answered the page: leave the editor after all (an Esc tap).
extern "C" EMSCRIPTEN_KEEPALIVE void WebLeaveConfirmed() {
    leaveConfirmed = true;
    HandKey(KeyEscape, 0, 0, true);
    HandKey(KeyEscape, 0, 0, false);
}

// ---- a finger (zelvanor-touch.js): the page turns touches into these
// A drag over the picture, in the page's pixels: the pointer moves by it, as
// a trackpad moves it, so the finger never hides the paddle.
extern "C" EMSCRIPTEN_KEEPALIVE void WebFingerMoved(double dx, double dy) {
    double width = canvasWidth, height = canvasHeight;
    if (width <= 0 || height <= 0) emscripten_get_element_css_size(Canvas, &width, &height);
    HandMoved(dx, dy, std::max(1, static_cast<int>(width)), std::max(1, static_cast<int>(height)));
}
// A finger where the pointer must be (the editor paints under the finger).
extern "C" EMSCRIPTEN_KEEPALIVE void WebFingerAt(double clientX, double clientY) {
    double at[2];
    WebPointerOnCanvas(clientX, clientY, at);
    HandPointedAt(at[0], at[1]);
}
// bit 1 the left button (a tap, or a finger held in the editor), 2 the right (two fingers).
extern "C" EMSCRIPTEN_KEEPALIVE void WebFingerButton(int bit, int down) {
    WebUserGesture();
    if (down) NoteEditorClick();
    HandButton(static_cast<uint16_t>(bit), down != 0);
}
// 0 while the program waits for nothing typed; 1 for letters, 2 for a number.
extern "C" EMSCRIPTEN_KEEPALIVE int WebTypingWanted() {
    const Pc& pc = ThePc();
    if (!pc.waitingForKey) return 0;
    return pc.typing == TypingNumber ? 2 : 1;
}
// What an on-screen keyboard typed (UTF-8), and its Enter (1) and erase (2).
extern "C" EMSCRIPTEN_KEEPALIVE void WebTyped(const char* utf8) {
    WebUserGesture();
    // Typed without a key press of its own: none of it belongs to one.
    ThePc().dropText = false;
    HandText(utf8);
}
extern "C" EMSCRIPTEN_KEEPALIVE void WebTypedKey(int which) {
    const KeyUsage key = which == 1 ? KeyReturn : KeyBackspace;
    HandKey(key, 0, 0, true);
    HandKey(key, 0, 0, false);
}

// A button of the viewer's bar (zelvanor-viewer.js), by its ViewerCommand.
extern "C" EMSCRIPTEN_KEEPALIVE void WebViewerPress(int command) {
    if (command >= 0 && command <= ViewerTakeOver) Keep({KeyNone, 0, command});
}

void HandViewerPresses() {
    // Taken first: a press may start the program again and never come back here.
    ViewerPress presses[std::size(viewerPresses)];
    const int count = viewerPressCount;
    std::copy_n(viewerPresses, count, presses);
    viewerPressCount = 0;
    for (int i = 0; i < count; ++i) {
        const ViewerPress& press = presses[i];
        if (press.command >= 0) {
            PressViewer(ViewerCommand(press.command));
        } else {
            HandKey(press.key, 0, press.modifiers, true);
            HandKey(press.key, 0, press.modifiers, false);
        }
    }
}

void InstallInputHandlers(std::string_view program) {
    isEditor = program == "zelvanor-editor";
    if (isEditor) programKeys = editorKeys;
    const char* document = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;
    emscripten_set_keydown_callback(document, nullptr, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(document, nullptr, EM_TRUE, OnKey);
    emscripten_set_mousedown_callback(Canvas, nullptr, EM_TRUE, OnMouseDown);
    emscripten_set_mouseup_callback(document, nullptr, EM_TRUE, OnMouseUp);
    emscripten_set_mousemove_callback(document, nullptr, EM_TRUE, OnMouseMove);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnBlur);
    WebWatchCanvasSize();
    lockExists = WebLockExists() != 0;
    if (!lockExists) {
        // No capture at all: the game follows the page's pointer from the start.
        mouse = Mouse::Following;
        WebMouseShown(1);
        return;
    }
    emscripten_set_pointerlockchange_callback(document, nullptr, EM_TRUE, OnPointerLockChange);
    emscripten_set_pointerlockerror_callback(document, nullptr, EM_TRUE, OnPointerLockError);
}

void RemoveInputHandlers() {
    // The page's keys are its own again (Tab and Enter reach the restart button).
    emscripten_html5_remove_all_event_listeners();
    WebStopWatchingCanvas();
}
