// Tables from host keys and characters to the PC keyboard's codes.
#include "platform/pc/keymap.h"

#include <array>
#include <utility>

namespace {

// Code page 437 from 128 to 255, as Unicode code points.
constexpr std::array<uint16_t, 128> cp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// The plain letters of U+00C0 to U+017F (Latin-1's letters and Latin
// Extended-A), eight a row; "" for the two signs among them.
// clang-format off
constexpr const char* plainLatin[0x180 - 0xC0] = {
    "A", "A", "A", "A", "A", "A", "AE", "C",  // À Á Â Ã Ä Å Æ Ç
    "E", "E", "E", "E", "I", "I", "I", "I",  // È É Ê Ë Ì Í Î Ï
    "D", "N", "O", "O", "O", "O", "O", "",  // Ð Ñ Ò Ó Ô Õ Ö ×
    "O", "U", "U", "U", "U", "Y", "TH", "ss",  // Ø Ù Ú Û Ü Ý Þ ß
    "a", "a", "a", "a", "a", "a", "ae", "c",  // à á â ã ä å æ ç
    "e", "e", "e", "e", "i", "i", "i", "i",  // è é ê ë ì í î ï
    "d", "n", "o", "o", "o", "o", "o", "",  // ð ñ ò ó ô õ ö ÷
    "o", "u", "u", "u", "u", "y", "th", "y",  // ø ù ú û ü ý þ ÿ
    "A", "a", "A", "a", "A", "a", "C", "c",  // Ā ā Ă ă Ą ą Ć ć
    "C", "c", "C", "c", "C", "c", "D", "d",  // Ĉ ĉ Ċ ċ Č č Ď ď
    "D", "d", "E", "e", "E", "e", "E", "e",  // Đ đ Ē ē Ĕ ĕ Ė ė
    "E", "e", "E", "e", "G", "g", "G", "g",  // Ę ę Ě ě Ĝ ĝ Ğ ğ
    "G", "g", "G", "g", "H", "h", "H", "h",  // Ġ ġ Ģ ģ Ĥ ĥ Ħ ħ
    "I", "i", "I", "i", "I", "i", "I", "i",  // Ĩ ĩ Ī ī Ĭ ĭ Į į
    "I", "i", "IJ", "ij", "J", "j", "K", "k",  // İ ı Ĳ ĳ Ĵ ĵ Ķ ķ
    "k", "L", "l", "L", "l", "L", "l", "L",  // ĸ Ĺ ĺ Ļ ļ Ľ ľ Ŀ
    "l", "L", "l", "N", "n", "N", "n", "N",  // ŀ Ł ł Ń ń Ņ ņ Ň
    "n", "n", "N", "n", "O", "o", "O", "o",  // ň ŉ Ŋ ŋ Ō ō Ŏ ŏ
    "O", "o", "OE", "oe", "R", "r", "R", "r",  // Ő ő Œ œ Ŕ ŕ Ŗ ŗ
    "R", "r", "S", "s", "S", "s", "S", "s",  // Ř ř Ś ś Ŝ ŝ Ş ş
    "S", "s", "T", "t", "T", "t", "T", "t",  // Š š Ţ ţ Ť ť Ŧ ŧ
    "U", "u", "U", "u", "U", "u", "U", "u",  // Ũ ũ Ū ū Ŭ ŭ Ů ů
    "U", "u", "U", "u", "W", "w", "Y", "y",  // Ű ű Ų ų Ŵ ŵ Ŷ ŷ
    "Y", "Z", "z", "Z", "z", "Z", "z", "s",  // Ÿ Ź ź Ż ż Ž ž ſ
};
// clang-format on

}  // namespace

const char* PlainLetters(uint32_t codePoint) {
    if (codePoint < 0xC0 || codePoint >= 0x180) return nullptr;
    const char* plain = plainLatin[codePoint - 0xC0];
    return *plain ? plain : nullptr;
}

uint8_t Cp437FromCodePoint(uint32_t codePoint) {
    // Control characters come from key-down events (Enter, Backspace, ...), never as text.
    if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<uint8_t>(codePoint);
    if (codePoint < 0xA0 || codePoint > 0xFFFF) return 0;
    for (size_t i = 0; i < cp437High.size(); ++i)
        if (cp437High[i] == codePoint) return static_cast<uint8_t>(128 + i);
    return 0;
}

uint32_t NextCodePoint(std::string_view utf8, size_t& position) {
    constexpr uint32_t bad = 0xFFFFFFFF;
    auto byte = [&](size_t i) { return static_cast<uint8_t>(utf8[i]); };
    uint8_t lead = byte(position++);
    if (lead < 0x80) return lead;
    int more = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (more < 0) return bad;  // a stray continuation byte or an invalid lead
    uint32_t codePoint = lead & (0x3F >> more);
    for (int i = 0; i < more; ++i) {
        if (position >= utf8.size() || (byte(position) & 0xC0) != 0x80) return bad;
        codePoint = (codePoint << 6) | (byte(position++) & 0x3F);
    }
    return codePoint;
}

uint8_t Set1FromKey(KeyUsage key) {
    // USB usages name positions on the keyboard, as set 1 did, so a French
    // keyboard's A (where a US one has Q) gives 16 like it did on a PC.
    static constexpr uint8_t letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                            49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    if (key >= KeyA && key <= KeyZ) return letters[key - KeyA];
    if (key >= Key1 && key <= Key0) return static_cast<uint8_t>(2 + (key - Key1));
    if (key >= KeyF1 && key <= KeyF10) return static_cast<uint8_t>(59 + (key - KeyF1));
    // The other keys, by their place.
    // clang-format off
    static constexpr std::pair<KeyUsage, uint8_t> others[] = {
        {KeyEscape, 1}, {KeyMinus, 12}, {KeyEquals, 13}, {KeyBackspace, 14},
        {KeyTab, 15}, {KeyLeftBracket, 26}, {KeyRightBracket, 27}, {KeyReturn, 28},
        {KeyPadEnter, 28}, {KeyLeftCtrl, 29}, {KeyRightCtrl, 29}, {KeySemicolon, 39},
        {KeyApostrophe, 40}, {KeyGrave, 41}, {KeyLeftShift, 42}, {KeyBackslash, 43},
        {KeyNonUsHash, 43}, {KeyComma, 51}, {KeyPeriod, 52}, {KeySlash, 53},
        {KeyPadDivide, 53}, {KeyRightShift, 54}, {KeyPadMultiply, 55}, {KeyLeftAlt, 56},
        {KeyRightAlt, 56}, {KeySpace, 57}, {KeyCapsLock, 58}, {KeyNumLock, 69},
        {KeyScrollLock, 70}, {KeyPad7, 71}, {KeyHome, 71}, {KeyPad8, 72},
        {KeyUp, 72}, {KeyPad9, 73}, {KeyPageUp, 73}, {KeyPadMinus, 74},
        {KeyPad4, 75}, {KeyLeft, 75}, {KeyPad5, 76}, {KeyPad6, 77},
        {KeyRight, 77}, {KeyPadPlus, 78}, {KeyPad1, 79}, {KeyEnd, 79},
        {KeyPad2, 80}, {KeyDown, 80}, {KeyPad3, 81}, {KeyPageDown, 81},
        {KeyPad0, 82}, {KeyInsert, 82}, {KeyPadPeriod, 83}, {KeyDelete, 83},
        {KeyNonUsBackslash, 86}, {KeyF11, 87}, {KeyF12, 88},
    };
    // clang-format on
    for (const auto& [other, make] : others)
        if (other == key) return make;
    return 0;
}

uint8_t ExtendedScanFromKey(KeyUsage key) {
    if (key >= KeyF1 && key <= KeyF10) return static_cast<uint8_t>(59 + (key - KeyF1));
    // F11 is 133 in the BIOS (F12, 134, is the screenshot).
    static constexpr std::pair<KeyUsage, uint8_t> keys[] = {
        {KeyHome, 71},   {KeyUp, 72},     {KeyPageUp, 73}, {KeyLeft, 75},
        {KeyRight, 77},  {KeyEnd, 79},    {KeyDown, 80},   {KeyPageDown, 81},
        {KeyInsert, 82}, {KeyDelete, 83}, {KeyF11, 133},
    };
    for (const auto& [extended, scan] : keys)
        if (extended == key) return scan;
    return 0;
}

uint8_t ControlCharacterFromKey(KeyUsage key) {
    switch (key) {
        case KeyReturn:
        case KeyPadEnter:
            return 13;
        case KeyBackspace:
            return 8;
        case KeyEscape:
            return 27;
        case KeyTab:
            return 9;
        default:
            return 0;
    }
}

BufferedKey BufferedKeyFromPress(KeyUsage key, char letter, uint16_t modifiers) {
    auto character = [](uint8_t code, bool dropsText = false) {
        return BufferedKey{BufferedKey::KindCharacter, code, dropsText};
    };
    auto extended = [](uint8_t scan, bool dropsText = false) {
        return BufferedKey{BufferedKey::KindExtended, scan, dropsText};
    };
    // AltGr (right Alt, or Ctrl+Alt on some layouts) types characters: it is
    // no Alt or Ctrl combination for the BIOS.
    bool altGr =
        (modifiers & ModRightAlt) != 0 || ((modifiers & ModCtrl) && (modifiers & ModLeftAlt));
    bool alt = !altGr && (modifiers & ModLeftAlt) != 0;
    bool ctrl = !altGr && (modifiers & ModCtrl) != 0;
    bool isLetter = letter >= 'a' && letter <= 'z';

    // The letter key's position gives the scan code; the host would type the letter.
    if (alt && isLetter) return extended(Set1FromKey(key), true);
    if (ctrl && isLetter) return character(static_cast<uint8_t>(letter - 'a' + 1), true);
    if (ctrl && key == KeyBackspace) return character(127);
    if (uint8_t control = ControlCharacterFromKey(key)) return character(control);
    if (uint8_t scan = ExtendedScanFromKey(key)) return extended(scan);
    bool keypad = key >= KeyPad1 && key <= KeyPadPeriod && key != KeyPad5;
    // With Num Lock on the keypad types digits (as text); off, it is the
    // cursor block, with the same scan codes.
    if (keypad && (modifiers & ModNumLock) == 0) return extended(Set1FromKey(key));
    return {};
}

uint8_t ShiftStateAfter(uint8_t state, KeyUsage key, uint16_t modifiers, bool down) {
    constexpr uint8_t right = 1, left = 2, ctrl = 4, alt = 8;
    if (!(modifiers & ModShift))
        state &= uint8_t(~(left | right));
    else if (!(state & (left | right)))
        state |= left;
    state = (modifiers & ModCtrl) ? state | ctrl : state & uint8_t(~ctrl);
    state = (modifiers & (ModLeftAlt | ModRightAlt)) ? state | alt : state & uint8_t(~alt);
    uint8_t own = 0;
    switch (key) {
        case KeyRightShift:
            own = right;
            break;
        case KeyLeftShift:
            own = left;
            break;
        case KeyLeftCtrl:
        case KeyRightCtrl:
            own = ctrl;
            break;
        case KeyLeftAlt:
        case KeyRightAlt:
            own = alt;
            break;
        default:
            break;
    }
    return down ? state | own : state & uint8_t(~own);
}
