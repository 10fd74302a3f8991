// The keyboard: the BIOS key buffer that typed characters and extended keys
// go into, and the controller's last scan code.
#include "platform/platform.h"
#include "platform/sdl/keymap.h"
#include "platform/sdl/machine.h"

bool KeyBuffer::Push(uint8_t byte) {
    if (count == static_cast<int>(bytes.size()))
        return false;  // full: the BIOS beeped and dropped it
    bytes[(first + count) % bytes.size()] = byte;
    ++count;
    return true;
}

bool KeyBuffer::PushExtended(uint8_t scanCode) {
    // Half an extended key would turn its scan code into a typed character.
    if (count + 2 > static_cast<int>(bytes.size())) return false;
    Push(0);
    Push(scanCode);
    return true;
}

uint8_t KeyBuffer::Pop() {
    if (count == 0) return 0;
    uint8_t byte = bytes[first];
    first = (first + 1) % static_cast<int>(bytes.size());
    --count;
    return byte;
}

namespace {

// Alt+Enter and F12 belong to the machine: they never reach the program.
bool MachineKey(const SDL_KeyboardEvent& key) {
    if (key.keysym.scancode == SDL_SCANCODE_F12) return true;
    bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    return alt && (key.keysym.scancode == SDL_SCANCODE_RETURN ||
                   key.keysym.scancode == SDL_SCANCODE_KP_ENTER);
}

bool KeypadMovesCursor(const SDL_KeyboardEvent& key) {
    if ((key.keysym.mod & KMOD_NUM) != 0) return false;
    SDL_Scancode code = key.keysym.scancode;
    bool keypad = (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_PERIOD);
    return keypad && code != SDL_SCANCODE_KP_5;
}

void Poll() {
    PumpEvents();
    PresentIfDue(15);
}

}  // namespace

void HandleKeyEvent(const SDL_Event& event) {
    Machine& m = TheMachine();
    if (event.type == SDL_TEXTINPUT) {
        ForEachCp437(event.text.text, [&](uint8_t code) { m.keys.Push(code); });
        return;
    }
    const SDL_KeyboardEvent& key = event.key;
    if (MachineKey(key)) {
        if (event.type == SDL_KEYDOWN && !key.repeat) {
            if (key.keysym.scancode == SDL_SCANCODE_F12)
                AskScreenshot();
            else
                ToggleFullscreen();
        }
        return;
    }
    SDL_Scancode scancode = key.keysym.scancode;
    if (uint8_t make = Set1FromScancode(scancode))
        m.scanCodes.Key(make, event.type == SDL_KEYDOWN, NowMs());
    if (event.type != SDL_KEYDOWN) return;
    // Held keys repeat here as the BIOS repeated them. Text comes separately
    // (SDL_TEXTINPUT); the keys below give no text.
    if (uint8_t control = ControlCharacterFromScancode(scancode)) {
        m.keys.Push(control);
    } else if (uint8_t extended = ExtendedScanFromScancode(scancode)) {
        m.keys.PushExtended(extended);
    } else if (KeypadMovesCursor(key)) {
        // With Num Lock on the keypad types digits (as text); off, it is the
        // cursor block, with the same scan codes.
        m.keys.PushExtended(Set1FromScancode(scancode));
    }
}

bool KeyWaiting() {
    Poll();
    return !TheMachine().keys.Empty();
}

uint8_t GetKey() {
    Machine& m = TheMachine();
    PumpEvents();
    while (m.keys.Empty()) IdleWait();
    return m.keys.Pop();
}

uint8_t LastScanCode() {
    Poll();
    return TheMachine().scanCodes.Read(NowMs());
}
