// KeyboardEvent.code names to the keys' places (USB HID usages), whatever the
// layout, as the PC's scan codes were; a key event as the core takes it.
#include "platform/web/keycodes.h"

#include <array>
#include <cctype>
#include <utility>

namespace {

constexpr std::pair<std::string_view, KeyUsage> named[] = {
    {"Enter", KeyUsage(40)},
    {"Escape", KeyUsage(41)},
    {"Backspace", KeyUsage(42)},
    {"Tab", KeyUsage(43)},
    {"Space", KeyUsage(44)},
    {"Minus", KeyUsage(45)},
    {"Equal", KeyUsage(46)},
    {"BracketLeft", KeyUsage(47)},
    {"BracketRight", KeyUsage(48)},
    {"Backslash", KeyUsage(49)},
    {"Semicolon", KeyUsage(51)},
    {"Quote", KeyUsage(52)},
    {"Backquote", KeyUsage(53)},
    {"Comma", KeyUsage(54)},
    {"Period", KeyUsage(55)},
    {"Slash", KeyUsage(56)},
    {"CapsLock", KeyUsage(57)},
    {"F11", KeyUsage(68)},
    {"F12", KeyUsage(69)},
    {"ScrollLock", KeyUsage(71)},
    {"Insert", KeyUsage(73)},
    {"Home", KeyUsage(74)},
    {"PageUp", KeyUsage(75)},
    {"Delete", KeyUsage(76)},
    {"End", KeyUsage(77)},
    {"PageDown", KeyUsage(78)},
    {"ArrowRight", KeyUsage(79)},
    {"ArrowLeft", KeyUsage(80)},
    {"ArrowDown", KeyUsage(81)},
    {"ArrowUp", KeyUsage(82)},
    {"NumLock", KeyUsage(83)},
    {"NumpadDivide", KeyUsage(84)},
    {"NumpadMultiply", KeyUsage(85)},
    {"NumpadSubtract", KeyUsage(86)},
    {"NumpadAdd", KeyUsage(87)},
    {"NumpadEnter", KeyUsage(88)},
    {"NumpadDecimal", KeyUsage(99)},
    {"IntlBackslash", KeyUsage(100)},
    {"ControlLeft", KeyUsage(224)},
    {"ShiftLeft", KeyUsage(225)},
    {"AltLeft", KeyUsage(226)},
    {"ControlRight", KeyUsage(228)},
    {"ShiftRight", KeyUsage(229)},
    {"AltRight", KeyUsage(230)},
};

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
