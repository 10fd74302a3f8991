// How host keys become what a PC keyboard gave: code-page-437 characters for
// typed text, BIOS scan codes for extended keys, set-1 make codes for port 60h.
#pragma once

#include <cstdint>
#include <string_view>

// The keys by their place on the keyboard, numbered as USB numbers them (HID
// usage page 7): each host turns its own key names into these.
// clang-format off
enum KeyUsage : uint16_t {
    KeyNone = 0,
    KeyA = 4, KeyB, KeyC, KeyD, KeyE, KeyF, KeyG, KeyH, KeyI, KeyJ, KeyK, KeyL, KeyM,
    KeyN, KeyO, KeyP, KeyQ, KeyR, KeyS, KeyT, KeyU, KeyV, KeyW, KeyX, KeyY, KeyZ,
    Key1 = 30, Key2, Key3, Key4, Key5, Key6, Key7, Key8, Key9, Key0,
    KeyReturn = 40, KeyEscape, KeyBackspace, KeyTab, KeySpace, KeyMinus, KeyEquals,
    KeyLeftBracket, KeyRightBracket, KeyBackslash, KeyNonUsHash, KeySemicolon, KeyApostrophe,
    KeyGrave, KeyComma, KeyPeriod, KeySlash, KeyCapsLock,
    KeyF1 = 58, KeyF2, KeyF3, KeyF4, KeyF5, KeyF6, KeyF7, KeyF8, KeyF9, KeyF10, KeyF11, KeyF12,
    KeyPrintScreen = 70, KeyScrollLock, KeyPause, KeyInsert, KeyHome, KeyPageUp, KeyDelete,
    KeyEnd, KeyPageDown, KeyRight, KeyLeft, KeyDown, KeyUp,
    KeyNumLock = 83, KeyPadDivide, KeyPadMultiply, KeyPadMinus, KeyPadPlus, KeyPadEnter,
    KeyPad1, KeyPad2, KeyPad3, KeyPad4, KeyPad5, KeyPad6, KeyPad7, KeyPad8, KeyPad9, KeyPad0,
    KeyPadPeriod, KeyNonUsBackslash,
    KeyLeftCtrl = 224, KeyLeftShift, KeyLeftAlt, KeyLeftGui, KeyRightCtrl, KeyRightShift,
    KeyRightAlt,
};
// clang-format on

// The modifier keys held at a press, as bits.
enum KeyModifier : uint16_t {
    ModShift = 1,
    ModCtrl = 2,  // either Ctrl
    ModLeftAlt = 4,
    ModRightAlt = 8,  // AltGr on most layouts
    ModNumLock = 16,
};

// The code-page-437 code of a Unicode character, 0 when it has none (or is a control).
uint8_t Cp437FromCodePoint(uint32_t codePoint);

// Decodes UTF-8 text and calls `take` with each character's code-page-437 code;
// characters with no code and malformed bytes are dropped.
template <typename Take>
void ForEachCp437(std::string_view utf8, Take take);

// The plain letters an accented Latin letter (U+00C0 to U+017F) is typed as:
// the prompts' font has capitals without accents, and a name typed "Zoé" reads
// ZOE rather than ZO and a gap. "é" is "e", "Ç" "C", "ø" "o", and the joined
// letters come apart: "œ" "oe", "Æ" "AE", "ß" "ss", "þ" "th". nullptr for
// every other character, the signs × and ÷ among them.
const char* PlainLetters(uint32_t codePoint);

// Decodes typed UTF-8 text into what the key buffer takes: an accented Latin
// letter as its plain letters, any other character as its code-page-437 code;
// characters with neither (combining accents among them) and malformed bytes
// are dropped.
template <typename Take>
void ForEachTypedCharacter(std::string_view utf8, Take take);

// The set-1 make code of a host key (what port 60h showed on its press), 0 when
// the PC keyboard had no such key. Its release is this + 128.
uint8_t Set1FromKey(KeyUsage key);

// For the keys that the BIOS delivers as 0 followed by a scan code (arrows,
// F1-F11, Home, End, PgUp, PgDn, Ins, Del): that scan code; 0 for other keys.
uint8_t ExtendedScanFromKey(KeyUsage key);

// The character a key gives through its key-down event rather than as text:
// Enter 13, Backspace 8, Esc 27, Tab 9; 0 for other keys.
uint8_t ControlCharacterFromKey(KeyUsage key);

// What one key press puts in the BIOS key buffer, as the key-down event
// gives it (typed text comes apart).
struct BufferedKey {
    enum Kind : uint8_t { KindNone, KindCharacter, KindExtended };
    Kind kind = KindNone;
    uint8_t code = 0;        // the character, or the scan code that follows the 0
    bool dropsText = false;  // the text the host types for this key is not what the BIOS gave
};
// Enter, Backspace, Esc and Tab as their characters; Ctrl+letter 1 to 26
// (Ctrl+H 8, Ctrl+M 13); Ctrl+Backspace 127; Alt+letter 0 and the letter's
// scan code; the extended keys 0 and their scan code; the keypad without
// Num Lock as the cursor keys. `letter`: the letter 'a' to 'z' the key has
// on the host's layout, 0 for keys that are no letter; `modifiers`: KeyModifier bits.
BufferedKey BufferedKeyFromPress(KeyUsage key, char letter, uint16_t modifiers);

// The BIOS's shift-state byte after a key went down or up (bit 0 right
// Shift, 1 left Shift, 2 Ctrl, 3 Alt): the key's own bit follows it, and the
// others follow what the host says is held (`modifiers`), so that a Shift
// pressed while another window had the keyboard counts at the next key.
uint8_t ShiftStateAfter(uint8_t state, KeyUsage key, uint16_t modifiers, bool down);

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

template <typename Take>
void ForEachTypedCharacter(std::string_view utf8, Take take) {
    size_t position = 0;
    while (position < utf8.size()) {
        uint32_t codePoint = NextCodePoint(utf8, position);
        if (const char* plain = PlainLetters(codePoint)) {
            for (; *plain; ++plain) take(static_cast<uint8_t>(*plain));
        } else if (uint8_t code = Cp437FromCodePoint(codePoint)) {
            take(code);
        }
    }
}
