// The browser's keys as the PC core takes them: KeyboardEvent.code as the
// key's place (a USB number), KeyboardEvent.key as its letter and its text.
// Free of Emscripten, so the desktop's tests run it beside the desktop's keys.
#pragma once

#include <cstdint>
#include <span>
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

// Who a key event of the page is for.
enum KeyRoute : uint8_t {
    RouteProgram,     // the program's: passed on, the browser does nothing with it
    RouteBrowser,     // the browser's own (history, zoom, find, full screen, reload): left to it
    RouteFullScreen,  // Alt+Enter: the machine's full screen, as on the desktop
};
// `programKeys`: the keys the program needs that are the browser's otherwise,
// named by KeyboardEvent.code ("F5") or as Ctrl and the layout's letter ("Ctrl+z").
KeyRoute RouteFromBrowser(std::string_view code, std::string_view key, bool ctrl, bool alt,
                          bool meta, std::span<const std::string_view> programKeys);

// The key a viewer's control is known by (the desktop's place for it: Space,
// the arrows, '=' and '-' beside Backspace, '.', the keypad's), from a key
// press of the browser: a key that types a character is read by that
// character, whatever its place on this layout (an AZERTY keyboard types '-'
// on its 6 and '.' with Shift), and a character no control takes is no
// control (KeyNone). Keys that type nothing (the arrows, Esc, Enter) and
// the keypad's keep their place.
KeyUsage ViewerKeyFromBrowser(std::string_view code, std::string_view key);
