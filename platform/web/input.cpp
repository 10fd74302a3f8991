// The mouse and the keyboard from the browser's events: the pointer captured
// (pointer lock) and moved by relative motion, keys turned into BIOS codes by
// the same tables as on the desktop machine.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/platform.h"
#include "platform/sdl/keymap.h"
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
    WebMachine& m = TheMachine();
    if (!Captured()) {
        // This click only gives the game the mouse back, as on the desktop
        // when the window gets the focus again.
        Capture();
        return EM_TRUE;
    }
    WebUserGesture();
    m.buttons.Down(ButtonBit(event->button), NowMs());
    return EM_TRUE;
}

EM_BOOL OnMouseUp(int, const EmscriptenMouseEvent* event, void*) {
    TheMachine().buttons.Up(ButtonBit(event->button), NowMs());
    return EM_FALSE;
}

EM_BOOL OnMouseMove(int, const EmscriptenMouseEvent* event, void*) {
    WebMachine& m = TheMachine();
    if (!Captured()) return EM_FALSE;
    double width = 0, height = 0;
    emscripten_get_element_css_size(Canvas, &width, &height);
    int w = std::max(1, static_cast<int>(width)), h = std::max(1, static_cast<int>(height));
    if (m.pointerShows > 0)
        MoveShownPointer(m.pointer, event->movementX, event->movementY, w, h);
    else
        MovePointer(m.pointer, event->movementX, event->movementY, w, h);
    return EM_FALSE;
}

EM_BOOL OnPointerLockChange(int, const EmscriptenPointerlockChangeEvent* event, void*) {
    captured = event->isActive;
    // Buttons held when the lock went would otherwise stay down for ever.
    if (!captured) TheMachine().buttons.Clear();
    return EM_FALSE;
}

EM_BOOL OnPointerLockError(int, const void*, void*) {
    lockRefused = true;
    return EM_FALSE;
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void*) {
    TheMachine().buttons.Clear();
    return EM_FALSE;
}

// The scan code as the key tables know it: SDL's scancodes are the USB HID usages.
SDL_Scancode ScancodeOf(const EmscriptenKeyboardEvent& event) {
    return static_cast<SDL_Scancode>(UsageFromKeyCode(event.code));
}

// The one character a key types, when its `key` is one character (named keys
// such as "Enter" or "ArrowUp" are longer); 0xFFFFFFFF otherwise.
uint32_t TypedCodePoint(const EmscriptenKeyboardEvent& event) {
    std::string_view key(event.key, strnlen(event.key, sizeof event.key));
    if (key.empty()) return 0xFFFFFFFF;
    size_t position = 0;
    uint32_t codePoint = NextCodePoint(key, position);
    return position == key.size() ? codePoint : 0xFFFFFFFF;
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
    WebMachine& m = TheMachine();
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
    SDL_Scancode scancode = ScancodeOf(*event);
    if (uint8_t make = Set1FromScancode(scancode)) m.scanCodes.Key(make, down, NowMs());
    if (!down) return keep;
    // Held keys repeat here as the BIOS repeated them.
    uint32_t typed = TypedCodePoint(*event);
    bool keypad = code.substr(0, 6) == "Numpad";
    if (uint8_t control = ControlCharacterFromScancode(scancode)) {
        m.keys.Push(control);
    } else if (uint8_t extended = ExtendedScanFromScancode(scancode)) {
        m.keys.PushExtended(extended);
    } else if (keypad && typed == 0xFFFFFFFF && code != "Numpad5" &&
               Set1FromScancode(scancode) >= 71) {
        // Num Lock off: the keypad is the cursor block, with the same scan codes.
        m.keys.PushExtended(Set1FromScancode(scancode));
    } else if (typed != 0xFFFFFFFF && !event->ctrlKey && !event->altKey) {
        if (uint8_t character = Cp437FromCodePoint(typed)) m.keys.Push(character);
    }
    return keep;
}

void Poll() {
    YieldIfBusy();
    PresentIfDue(15);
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

bool MouseReset() {
    WebMachine& m = TheMachine();
    m.pointerShows = 0;
    m.buttons.Clear();
    SetPointer(m.pointer, 320, 100);
    return true;
}

void MouseSetSensitivity(uint16_t horizontal, uint16_t vertical) {
    WebMachine& m = TheMachine();
    m.pointer.sensitivityX = std::min<uint16_t>(horizontal, 100);
    m.pointer.sensitivityY = std::min<uint16_t>(vertical, 100);
}

void MouseSetPosition(uint16_t x, uint16_t y) {
    SetPointer(TheMachine().pointer, x, y);
}

uint16_t MouseX() {
    Poll();
    return PointerX(TheMachine().pointer);
}

uint16_t MouseY() {
    Poll();
    return PointerY(TheMachine().pointer);
}

uint16_t MouseButtons() {
    Poll();
    return TheMachine().buttons.State(NowMs());
}

void MouseShow() {
    ++TheMachine().pointerShows;
}

void MouseHide() {
    --TheMachine().pointerShows;
}

bool KeyWaiting() {
    Poll();
    return !TheMachine().keys.Empty();
}

uint8_t GetKey() {
    WebMachine& m = TheMachine();
    while (m.keys.Empty()) IdleWait();
    return m.keys.Pop();
}

uint8_t LastScanCode() {
    Poll();
    return TheMachine().scanCodes.Read(NowMs());
}
