// The mouse and the keyboard from the browser's events, passed to the PC
// core's hand: the pointer captured (pointer lock) and moved by relative
// motion, keys by their place, letter and text (keycodes.cpp).
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/pc/pc.h"
#include "platform/web/keycodes.h"
#include "platform/web/machine.h"

namespace {

constexpr const char* Canvas = "#canvas";

// The pointer is the game's while the canvas holds the pointer lock. Where
// the browser refuses the lock (some embedded views), the host pointer's
// motion over the page drives it instead.
bool captured = false;
bool lockRefused = false;

EM_JS(void, WebUserGesture, (), { Module.zelvanorGesture(); });
EM_JS(void, WebToggleFullscreen, (), { Module.zelvanorToggleFullscreen(); });

bool Captured() {
    return captured || lockRefused;
}

void Capture() {
    WebUserGesture();  // the first click or key also lets the sound start
    if (lockRefused) return;
    emscripten_request_pointerlock(Canvas, 1);
}

uint16_t ButtonBit(unsigned short button) {
    return button == 0 ? 1 : button == 2 ? 2 : button == 1 ? 4 : 0;
}

EM_BOOL OnMouseDown(int, const EmscriptenMouseEvent* event, void*) {
    if (!Captured()) {
        // This click only gives the game the mouse back, as on the desktop
        // when the window gets the focus again.
        Capture();
        return EM_TRUE;
    }
    WebUserGesture();
    HandButton(ButtonBit(event->button), true);
    return EM_TRUE;
}

EM_BOOL OnMouseUp(int, const EmscriptenMouseEvent* event, void*) {
    HandButton(ButtonBit(event->button), false);
    return EM_FALSE;
}

EM_BOOL OnMouseMove(int, const EmscriptenMouseEvent* event, void*) {
    if (!Captured()) return EM_FALSE;
    double width = 0, height = 0;
    emscripten_get_element_css_size(Canvas, &width, &height);
    int w = std::max(1, static_cast<int>(width)), h = std::max(1, static_cast<int>(height));
    HandMoved(event->movementX, event->movementY, w, h);
    return EM_FALSE;
}

EM_BOOL OnPointerLockChange(int, const EmscriptenPointerlockChangeEvent* event, void*) {
    captured = event->isActive;
    // Buttons held when the lock went would otherwise stay down for ever.
    if (!captured) HandLetGo();
    return EM_FALSE;
}

EM_BOOL OnPointerLockError(int, const void*, void*) {
    lockRefused = true;
    return EM_FALSE;
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void*) {
    HandLetGo();
    return EM_FALSE;
}

// Keys the browser keeps: reloading, closing, the developer tools.
bool BrowserKey(const EmscriptenKeyboardEvent& event) {
    std::string_view code(event.code);
    if (event.metaKey || code == "F5" || code == "F12") return true;
    if (!event.ctrlKey) return false;
    for (std::string_view kept : {"KeyR", "KeyW", "KeyT", "KeyN", "KeyQ", "KeyL", "Tab"})
        if (code == kept) return true;
    return false;
}

EM_BOOL OnKey(int eventType, const EmscriptenKeyboardEvent* event, void*) {
    bool down = eventType == EMSCRIPTEN_EVENT_KEYDOWN;
    std::string_view code(event->code);
    if (down) WebUserGesture();
    // Alt+Enter and F12 belong to the machine, as on the desktop.
    if (event->altKey && (code == "Enter" || code == "NumpadEnter")) {
        if (down && !event->repeat) WebToggleFullscreen();
        return EM_TRUE;
    }
    if (code == "F12") return EM_FALSE;
    bool keep = !BrowserKey(*event);
    std::string_view key(event->key, strnlen(event->key, sizeof event->key));
    BrowserKeyPress press =
        PressFromBrowser(code, key, event->ctrlKey, event->altKey, event->shiftKey);
    // Held keys repeat here as the BIOS repeated them.
    HandKey(press.key, press.letter, press.modifiers, down);
    if (down && !press.text.empty()) HandText(press.text);
    return keep;
}

}  // namespace

void InstallInputHandlers() {
    const char* document = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;
    emscripten_set_keydown_callback(document, nullptr, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(document, nullptr, EM_TRUE, OnKey);
    emscripten_set_mousedown_callback(Canvas, nullptr, EM_TRUE, OnMouseDown);
    emscripten_set_mouseup_callback(document, nullptr, EM_TRUE, OnMouseUp);
    emscripten_set_mousemove_callback(document, nullptr, EM_TRUE, OnMouseMove);
    emscripten_set_pointerlockchange_callback(document, nullptr, EM_TRUE, OnPointerLockChange);
    emscripten_set_pointerlockerror_callback(document, nullptr, EM_TRUE, OnPointerLockError);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnBlur);
}
