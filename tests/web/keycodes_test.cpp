// The browser's key names become the same scan codes as the desktop's keys:
// the web machine turns KeyboardEvent.code into a USB HID usage, which is
// SDL's scancode, and both machines then share the key tables.
#include "platform/web/keycodes.h"

#include <gtest/gtest.h>

#include "platform/sdl/keymap.h"

TEST(WebKeyCodes, NamesGiveTheDesktopKeysScancodes) {
    struct Case {
        const char* code;
        SDL_Scancode scancode;
    };
    const Case cases[] = {
        {"KeyA", SDL_SCANCODE_A},
        {"KeyQ", SDL_SCANCODE_Q},
        {"KeyZ", SDL_SCANCODE_Z},
        {"Digit1", SDL_SCANCODE_1},
        {"Digit9", SDL_SCANCODE_9},
        {"Digit0", SDL_SCANCODE_0},
        {"F1", SDL_SCANCODE_F1},
        {"F10", SDL_SCANCODE_F10},
        {"F11", SDL_SCANCODE_F11},
        {"F12", SDL_SCANCODE_F12},
        {"Enter", SDL_SCANCODE_RETURN},
        {"Escape", SDL_SCANCODE_ESCAPE},
        {"Backspace", SDL_SCANCODE_BACKSPACE},
        {"Tab", SDL_SCANCODE_TAB},
        {"Space", SDL_SCANCODE_SPACE},
        {"Minus", SDL_SCANCODE_MINUS},
        {"Backquote", SDL_SCANCODE_GRAVE},
        {"IntlBackslash", SDL_SCANCODE_NONUSBACKSLASH},
        {"ArrowUp", SDL_SCANCODE_UP},
        {"ArrowLeft", SDL_SCANCODE_LEFT},
        {"Home", SDL_SCANCODE_HOME},
        {"Delete", SDL_SCANCODE_DELETE},
        {"Numpad1", SDL_SCANCODE_KP_1},
        {"Numpad9", SDL_SCANCODE_KP_9},
        {"Numpad0", SDL_SCANCODE_KP_0},
        {"NumpadDecimal", SDL_SCANCODE_KP_PERIOD},
        {"NumpadEnter", SDL_SCANCODE_KP_ENTER},
        {"NumLock", SDL_SCANCODE_NUMLOCKCLEAR},
        {"ShiftRight", SDL_SCANCODE_RSHIFT},
        {"ControlLeft", SDL_SCANCODE_LCTRL},
        {"AltRight", SDL_SCANCODE_RALT},
        // Keys the PC keyboard did not have, and names that are no key.
        {"MetaLeft", SDL_SCANCODE_UNKNOWN},
        {"F13", SDL_SCANCODE_UNKNOWN},
        {"F0", SDL_SCANCODE_UNKNOWN},
        {"Key", SDL_SCANCODE_UNKNOWN},
        {"KeyAB", SDL_SCANCODE_UNKNOWN},
        {"Keya", SDL_SCANCODE_UNKNOWN},
        {"F1x", SDL_SCANCODE_UNKNOWN},
        {"", SDL_SCANCODE_UNKNOWN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UsageFromKeyCode(c.code), static_cast<uint16_t>(c.scancode)) << c.code;
}

TEST(WebKeyCodes, TheSharedTablesReadTheirUsages) {
    // KeyboardEvent.code names the place (a French A is where "KeyQ" is), so
    // it gives the scan code of that place, 16, as the PC did.
    EXPECT_EQ(Set1FromScancode(static_cast<SDL_Scancode>(UsageFromKeyCode("KeyQ"))), 16);
    EXPECT_EQ(ExtendedScanFromScancode(static_cast<SDL_Scancode>(UsageFromKeyCode("F11"))), 133);
    EXPECT_EQ(ControlCharacterFromScancode(static_cast<SDL_Scancode>(UsageFromKeyCode("Enter"))),
              13);
}
