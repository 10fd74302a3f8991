// KeyboardEvent.code names to USB HID usages: the positions on the keyboard,
// whatever its layout, as the PC's scan codes were.
#include "platform/web/keycodes.h"

#include <array>
#include <utility>

namespace {

constexpr std::pair<std::string_view, uint16_t> named[] = {
    {"Enter", 40},
    {"Escape", 41},
    {"Backspace", 42},
    {"Tab", 43},
    {"Space", 44},
    {"Minus", 45},
    {"Equal", 46},
    {"BracketLeft", 47},
    {"BracketRight", 48},
    {"Backslash", 49},
    {"Semicolon", 51},
    {"Quote", 52},
    {"Backquote", 53},
    {"Comma", 54},
    {"Period", 55},
    {"Slash", 56},
    {"CapsLock", 57},
    {"F11", 68},
    {"F12", 69},
    {"ScrollLock", 71},
    {"Insert", 73},
    {"Home", 74},
    {"PageUp", 75},
    {"Delete", 76},
    {"End", 77},
    {"PageDown", 78},
    {"ArrowRight", 79},
    {"ArrowLeft", 80},
    {"ArrowDown", 81},
    {"ArrowUp", 82},
    {"NumLock", 83},
    {"NumpadDivide", 84},
    {"NumpadMultiply", 85},
    {"NumpadSubtract", 86},
    {"NumpadAdd", 87},
    {"NumpadEnter", 88},
    {"NumpadDecimal", 99},
    {"IntlBackslash", 100},
    {"ControlLeft", 224},
    {"ShiftLeft", 225},
    {"AltLeft", 226},
    {"ControlRight", 228},
    {"ShiftRight", 229},
    {"AltRight", 230},
};

}  // namespace

uint16_t UsageFromKeyCode(std::string_view code) {
    // KeyA..KeyZ are 4..29, Digit1..Digit9 then Digit0 are 30..39, F1..F10 58..67,
    // Numpad1..Numpad9 then Numpad0 89..98: the same order on both sides.
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<uint16_t>(4 + (code[3] - 'A'));
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
        return static_cast<uint16_t>(code[5] == '0' ? 39 : 30 + (code[5] - '1'));
    if (code.size() == 7 && code.substr(0, 6) == "Numpad" && code[6] >= '0' && code[6] <= '9')
        return static_cast<uint16_t>(code[6] == '0' ? 98 : 89 + (code[6] - '1'));
    if ((code.size() == 2 || code.size() == 3) && code[0] == 'F') {
        int number = 0;
        for (char c : code.substr(1)) {
            if (c < '0' || c > '9') return 0;
            number = number * 10 + (c - '0');
        }
        if (number >= 1 && number <= 10) return static_cast<uint16_t>(57 + number);
    }
    for (const auto& [name, usage] : named)
        if (name == code) return usage;
    return 0;
}
