// KeyboardEvent.code names to the keys' places (USB HID usages), whatever the
// layout, as the PC's scan codes were; a key event as the core takes it.
#include "platform/web/keycodes.h"

#include <array>
#include <cctype>
#include <utility>

namespace {

// clang-format off
constexpr std::pair<std::string_view, KeyUsage> named[] = {
    {"Enter", KeyReturn}, {"Escape", KeyEscape}, {"Backspace", KeyBackspace}, {"Tab", KeyTab},
    {"Space", KeySpace}, {"Minus", KeyMinus}, {"Equal", KeyEquals}, {"BracketLeft", KeyLeftBracket},
    {"BracketRight", KeyRightBracket}, {"Backslash", KeyBackslash}, {"Semicolon", KeySemicolon},
    {"Quote", KeyApostrophe}, {"Backquote", KeyGrave}, {"Comma", KeyComma}, {"Period", KeyPeriod},
    {"Slash", KeySlash}, {"CapsLock", KeyCapsLock}, {"F11", KeyF11}, {"F12", KeyF12},
    {"ScrollLock", KeyScrollLock}, {"Insert", KeyInsert}, {"Home", KeyHome}, {"PageUp", KeyPageUp},
    {"Delete", KeyDelete}, {"End", KeyEnd}, {"PageDown", KeyPageDown}, {"ArrowRight", KeyRight},
    {"ArrowLeft", KeyLeft}, {"ArrowDown", KeyDown}, {"ArrowUp", KeyUp}, {"NumLock", KeyNumLock},
    {"NumpadDivide", KeyPadDivide}, {"NumpadMultiply", KeyPadMultiply},
    {"NumpadSubtract", KeyPadMinus}, {"NumpadAdd", KeyPadPlus}, {"NumpadEnter", KeyPadEnter},
    {"NumpadDecimal", KeyPadPeriod}, {"IntlBackslash", KeyNonUsBackslash},
    {"ControlLeft", KeyLeftCtrl}, {"ShiftLeft", KeyLeftShift}, {"AltLeft", KeyLeftAlt},
    {"ControlRight", KeyRightCtrl}, {"ShiftRight", KeyRightShift}, {"AltRight", KeyRightAlt},
};
// clang-format on

}  // namespace

KeyUsage UsageFromKeyCode(std::string_view code) {
    // KeyA..KeyZ are 4..29, Digit1..Digit9 then Digit0 are 30..39, F1..F10 58..67,
    // Numpad1..Numpad9 then Numpad0 89..98: the same order on both sides.
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return KeyUsage(KeyA + (code[3] - 'A'));
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
        return code[5] == '0' ? Key0 : KeyUsage(Key1 + (code[5] - '1'));
    if (code.size() == 7 && code.substr(0, 6) == "Numpad" && code[6] >= '0' && code[6] <= '9')
        return code[6] == '0' ? KeyPad0 : KeyUsage(KeyPad1 + (code[6] - '1'));
    if ((code.size() == 2 || code.size() == 3) && code[0] == 'F') {
        int number = 0;
        for (char c : code.substr(1)) {
            if (c < '0' || c > '9') return KeyNone;
            number = number * 10 + (c - '0');
        }
        if (number >= 1 && number <= 10) return KeyUsage(KeyF1 + number - 1);
    }
    for (const auto& [name, usage] : named)
        if (name == code) return usage;
    return KeyNone;
}

BrowserKeyPress PressFromBrowser(std::string_view code, std::string_view key, bool ctrl, bool alt,
                                 bool shift) {
    BrowserKeyPress press;
    press.key = UsageFromKeyCode(code);
    // A `key` of one character is what the key types; named keys ("Enter",
    // "ArrowLeft") are longer.
    size_t position = 0;
    bool oneCharacter =
        !key.empty() && NextCodePoint(key, position) != 0xFFFFFFFF && position == key.size();
    if (oneCharacter && key.size() == 1 && std::isalpha(static_cast<unsigned char>(key[0])))
        press.letter = static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
    if (shift) press.modifiers |= ModShift;
    if (ctrl) press.modifiers |= ModCtrl;
    if (alt) press.modifiers |= ModLeftAlt;
    // The keypad types its digits with Num Lock on; off, it names cursor keys.
    if (code.substr(0, 6) == "Numpad" && oneCharacter) press.modifiers |= ModNumLock;
    // With Ctrl or Alt the BIOS gave a code of its own (or nothing), never the text.
    if (oneCharacter && !ctrl && !alt) press.text = std::string(key);
    return press;
}
