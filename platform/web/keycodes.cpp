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
    // With Ctrl or Alt the BIOS gave a code of its own (or nothing), never the
    // text; Ctrl and Alt together are AltGr where the system sends it so
    // (Windows), and AltGr types its characters.
    if (oneCharacter && ctrl == alt) press.text = std::string(key);
    return press;
}

KeyRoute RouteFromBrowser(std::string_view code, std::string_view key, bool ctrl, bool alt,
                          bool meta, std::span<const std::string_view> programKeys) {
    auto programs = [&](std::string_view name) {
        for (std::string_view wanted : programKeys)
            if (wanted == name) return true;
        return false;
    };
    // Cmd (and the Windows key) combinations are the system's and the browser's.
    if (meta) return RouteBrowser;
    // Shift, Ctrl and Alt themselves: the program follows them as the PC did.
    for (std::string_view side : {"Left", "Right"})
        for (std::string_view modifier : {"Shift", "Control", "Alt"})
            if (code.size() == modifier.size() + side.size() && code.starts_with(modifier) &&
                code.ends_with(side))
                return RouteProgram;
    if (ctrl && alt) return RouteProgram;  // AltGr: typing
    if (alt && (code == "Enter" || code == "NumpadEnter")) return RouteFullScreen;
    // F1 help, F3 find, F5 reload, F6 the address, F11 full screen, F12 the tools...
    bool functionKey =
        code.size() >= 2 && code.size() <= 3 && code[0] == 'F' && code[1] >= '1' && code[1] <= '9';
    if (functionKey) return programs(code) ? RouteProgram : RouteBrowser;
    if (ctrl) {
        // Zoom, find, tabs, history...: the BIOS's Ctrl codes only where the
        // program reads them.
        // Caps Lock or Shift make the letter a capital: the same key.
        bool letter = key.size() == 1 && std::isalpha(static_cast<unsigned char>(key[0]));
        std::string name = "Ctrl+";
        if (letter) name += static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
        if (letter && programs(name)) return RouteProgram;
        return RouteBrowser;
    }
    if (alt) return RouteBrowser;  // Alt+Left and Right go back and forward; Alt+letter, the menus
    return RouteProgram;
}

KeyUsage ViewerKeyFromBrowser(std::string_view code, std::string_view key) {
    const KeyUsage place = UsageFromKeyCode(code);
    if (code.starts_with("Numpad")) return place;
    size_t position = 0;
    const bool oneCharacter =
        !key.empty() && NextCodePoint(key, position) != 0xFFFFFFFF && position == key.size();
    if (!oneCharacter) return place;
    // '+' is Shift and '=' on most layouts: the key without Shift counts too.
    if (key == "+" || key == "=") return KeyEquals;
    if (key == "-") return KeyMinus;
    if (key == ".") return KeyPeriod;
    if (key == " ") return KeySpace;
    return KeyNone;
}
