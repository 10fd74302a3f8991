// How host keys become what a PC keyboard gave: code-page-437 characters for
// typed text, BIOS scan codes for extended keys, set-1 make codes for port 60h.
#pragma once

// SDL's scancodes are the USB HID keyboard usages. The browser machine shares
// these tables: it turns the browser's key names into the same numbers and
// takes their names from Emscripten's copy of the header.
#ifdef __EMSCRIPTEN__
#include <SDL/SDL_keyboard.h>
#include <SDL/SDL_scancode.h>
#else
#include <SDL2/SDL_keyboard.h>
#include <SDL2/SDL_scancode.h>
#endif

#include <cstdint>
#include <string_view>

// The code-page-437 code of a Unicode character, 0 when it has none (or is a control).
uint8_t Cp437FromCodePoint(uint32_t codePoint);

// Decodes UTF-8 text and calls `take` with each character's code-page-437 code;
// characters with no code and malformed bytes are dropped.
template <typename Take>
void ForEachCp437(std::string_view utf8, Take take);

// The set-1 make code of a host key (what port 60h showed on its press), 0 when
// the PC keyboard had no such key. Its release is this + 128.
uint8_t Set1FromScancode(SDL_Scancode scancode);

// For the keys that the BIOS delivers as 0 followed by a scan code (arrows,
// F1-F11, Home, End, PgUp, PgDn, Ins, Del): that scan code; 0 for other keys.
uint8_t ExtendedScanFromScancode(SDL_Scancode scancode);

// The character a key gives through its key-down event rather than as text:
// Enter 13, Backspace 8, Esc 27, Tab 9; 0 for other keys.
uint8_t ControlCharacterFromScancode(SDL_Scancode scancode);

// What one key press puts in the BIOS key buffer, as the key-down event
// gives it (typed text comes apart, as SDL_TEXTINPUT).
struct BufferedKey {
    enum Kind : uint8_t { KindNone, KindCharacter, KindExtended };
    Kind kind = KindNone;
    uint8_t code = 0;        // the character, or the scan code that follows the 0
    bool dropsText = false;  // the text the host types for this key is not what the BIOS gave
};
// Enter, Backspace, Esc and Tab as their characters; Ctrl+letter 1 to 26
// (Ctrl+H 8, Ctrl+M 13); Ctrl+Backspace 127; Alt+letter 0 and the letter's
// scan code; the extended keys 0 and their scan code; the keypad without
// Num Lock as the cursor keys. `symbol` is the letter of the host's layout.
BufferedKey BufferedKeyFromPress(SDL_Scancode scancode, SDL_Keycode symbol, uint16_t modifiers);

// ---- template body

uint32_t NextCodePoint(std::string_view utf8, size_t& position);  // 0xFFFFFFFF when malformed

template <typename Take>
void ForEachCp437(std::string_view utf8, Take take) {
    size_t position = 0;
    while (position < utf8.size()) {
        uint32_t codePoint = NextCodePoint(utf8, position);
        if (uint8_t code = Cp437FromCodePoint(codePoint)) take(code);
    }
}
