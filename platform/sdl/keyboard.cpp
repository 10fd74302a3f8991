// The host keyboard: SDL's key events passed to the PC core's keyboard as the
// keys' places (USB numbers), their layout's letters and the modifiers held;
// Alt+Enter and F12 kept for the desktop.
#include "platform/pc/pc.h"
#include "platform/sdl/machine.h"

// SDL numbers its scancodes as USB numbers the keys' places; the core's
// KeyUsage is those numbers, so the one table is the identity. Checked here
// for the keys the PC keyboard had.
static_assert(int(KeyA) == int(SDL_SCANCODE_A));
static_assert(int(KeyZ) == int(SDL_SCANCODE_Z));
static_assert(int(Key1) == int(SDL_SCANCODE_1));
static_assert(int(Key0) == int(SDL_SCANCODE_0));
static_assert(int(KeyReturn) == int(SDL_SCANCODE_RETURN));
static_assert(int(KeyCapsLock) == int(SDL_SCANCODE_CAPSLOCK));
static_assert(int(KeyF1) == int(SDL_SCANCODE_F1));
static_assert(int(KeyF12) == int(SDL_SCANCODE_F12));
static_assert(int(KeyUp) == int(SDL_SCANCODE_UP));
static_assert(int(KeyNumLock) == int(SDL_SCANCODE_NUMLOCKCLEAR));
static_assert(int(KeyPadEnter) == int(SDL_SCANCODE_KP_ENTER));
static_assert(int(KeyPad0) == int(SDL_SCANCODE_KP_0));
static_assert(int(KeyNonUsBackslash) == int(SDL_SCANCODE_NONUSBACKSLASH));
static_assert(int(KeyLeftCtrl) == int(SDL_SCANCODE_LCTRL));
static_assert(int(KeyRightAlt) == int(SDL_SCANCODE_RALT));

KeyUsage UsageFromScancode(SDL_Scancode scancode) {
    if (scancode > SDL_SCANCODE_RALT) return KeyNone;
    return static_cast<KeyUsage>(scancode);
}

uint16_t ModifiersFromSdl(uint16_t sdl) {
    uint16_t modifiers = 0;
    if (sdl & KMOD_SHIFT) modifiers |= ModShift;
    if (sdl & KMOD_CTRL) modifiers |= ModCtrl;
    if (sdl & KMOD_LALT) modifiers |= ModLeftAlt;
    if (sdl & KMOD_RALT) modifiers |= ModRightAlt;
    if (sdl & KMOD_NUM) modifiers |= ModNumLock;
    return modifiers;
}

namespace {

// Alt+Enter and F12 belong to the desktop: they never reach the program.
bool DesktopKey(const SDL_KeyboardEvent& key) {
    if (key.keysym.scancode == SDL_SCANCODE_F12) return true;
    bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    return alt && (key.keysym.scancode == SDL_SCANCODE_RETURN ||
                   key.keysym.scancode == SDL_SCANCODE_KP_ENTER);
}

}  // namespace

void HandleKeyEvent(const SDL_Event& event) {
    if (event.type == SDL_TEXTINPUT) {
        // The text of a key press follows its key-down event.
        HandText(event.text.text);
        return;
    }
    const SDL_KeyboardEvent& key = event.key;
    bool down = event.type == SDL_KEYDOWN;
    if (DesktopKey(key)) {
        if (down && !key.repeat) {
            if (key.keysym.scancode == SDL_SCANCODE_F12)
                AskScreenshot();
            else
                ToggleFullscreen();
        }
        return;
    }
    SDL_Keycode symbol = key.keysym.sym;
    char letter = symbol >= SDLK_a && symbol <= SDLK_z ? static_cast<char>(symbol) : 0;
    HandKey(UsageFromScancode(key.keysym.scancode), letter, ModifiersFromSdl(key.keysym.mod), down);
}
