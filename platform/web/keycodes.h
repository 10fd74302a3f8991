// The browser's keys as the PC core takes them: KeyboardEvent.code as the
// key's place (a USB number), KeyboardEvent.key as its letter and its text.
// Free of Emscripten, so the desktop's tests run it beside the desktop's keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc/keymap.h"

// The key at that position, KeyNone for a name the PC keyboard had no key for.
KeyUsage UsageFromKeyCode(std::string_view code);

// One key event of the page, for HandKey and HandText.
struct BrowserKeyPress {
    KeyUsage key = KeyNone;
    char letter = 0;         // the letter of the layout, 'a' to 'z', or 0
    uint16_t modifiers = 0;  // KeyModifier bits
    std::string text;        // what the key types (UTF-8), empty for none
};
BrowserKeyPress PressFromBrowser(std::string_view code, std::string_view key, bool ctrl, bool alt,
                                 bool shift);
