// Tables from host keys and characters to the PC keyboard's codes.
#include "platform/sdl/keymap.h"

#include <array>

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

}  // namespace

// Printable ASCII has the same codes in code page 437; the rest is looked up in cp437High, where
// the index plus 128 is the code: é, 0x00E9, stands at index 2 and gives 130.
uint8_t Cp437FromCodePoint(uint32_t codePoint) {
    // Control characters come from key-down events (Enter, Backspace, ...), never as text.
    if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<uint8_t>(codePoint);
    // The table's smallest entry is 0xA0 and its entries hold 16 bits, so nothing outside this
    // range can match. NextCodePoint's 0xFFFFFFFF ends here as well, which is how ForEachCp437
    // comes to drop malformed bytes.
    if (codePoint < 0xA0 || codePoint > 0xFFFF) return 0;
    for (size_t i = 0; i < cp437High.size(); ++i)
        if (cp437High[i] == codePoint) return static_cast<uint8_t>(128 + i);
    return 0;
}

// The caller must ensure that `position` is inside the text, since the first byte is read
// unchecked. At least that byte is consumed even when the result is malformed, so a loop over the
// text comes to an end.
uint32_t NextCodePoint(std::string_view utf8, size_t& position) {
    // No decoded value can equal this: the longest sequence carries 3 + 18 = 21 bits.
    constexpr uint32_t bad = 0xFFFFFFFF;
    // Plain char may be signed; without the cast a byte such as 0xC3 could turn negative and pass
    // the ASCII test below.
    auto byte = [&](size_t i) { return static_cast<uint8_t>(utf8[i]); };
    uint8_t lead = byte(position++);
    if (lead < 0x80) return lead;
    // How many continuation bytes the lead announces: 0xC3 one, 0xE2 two, 0xF0 three.
    int more = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (more < 0) return bad;  // a stray continuation byte or an invalid lead
    // Strips the length bits from the lead, keeping 5, 4 or 3 payload bits for one, two or three
    // bytes to follow. For é, C3 A9: 0xC3 & 0x1F is 3, then 3 << 6 | 0x29 gives 0xE9.
    uint32_t codePoint = lead & (0x3F >> more);
    for (int i = 0; i < more; ++i) {
        // The byte that breaks a sequence is left unread, so the next call starts on it: C3 41
        // gives one malformed result and then the letter A.
        if (position >= utf8.size() || (byte(position) & 0xC0) != 0x80) return bad;
        codePoint = (codePoint << 6) | (byte(position++) & 0x3F);
    }
    return codePoint;
}

// BufferedKeyFromPress takes its scan codes for Alt+letter and for the keypad from here too, so a
// changed number also changes what the key buffer receives.
uint8_t Set1FromScancode(SDL_Scancode scancode) {
    // SDL scancodes name positions on the keyboard, as set 1 did, so a French
    // keyboard's A (where a US one has Q) gives 16 like it did on a PC.
    static constexpr uint8_t letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                            49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return letters[scancode - SDL_SCANCODE_A];
    // SDL puts 0 after 9, as the keyboard's top row does, so one run covers the ten digits: 1
    // gives 2 and 0 gives 2 + 9 = 11.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0)
        return static_cast<uint8_t>(2 + (scancode - SDL_SCANCODE_1));
    // F1 to F10 run from 59 to 68. F11 and F12 do not continue that run and have their own cases
    // below.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10)
        return static_cast<uint8_t>(59 + (scancode - SDL_SCANCODE_F1));
    switch (scancode) {
        case SDL_SCANCODE_ESCAPE:
            return 1;
        case SDL_SCANCODE_MINUS:
            return 12;
        case SDL_SCANCODE_EQUALS:
            return 13;
        case SDL_SCANCODE_BACKSPACE:
            return 14;
        case SDL_SCANCODE_TAB:
            return 15;
        case SDL_SCANCODE_LEFTBRACKET:
            return 26;
        case SDL_SCANCODE_RIGHTBRACKET:
            return 27;
        case SDL_SCANCODE_RETURN:
            return 28;
        // Set 1 tells this key from the main Enter by a prefix byte, which a one-byte result
        // cannot carry, so the two share a code. The same goes for right Ctrl, right Alt and the
        // keypad's slash.
        case SDL_SCANCODE_KP_ENTER:
            return 28;
        case SDL_SCANCODE_LCTRL:
            return 29;
        case SDL_SCANCODE_RCTRL:
            return 29;
        case SDL_SCANCODE_SEMICOLON:
            return 39;
        case SDL_SCANCODE_APOSTROPHE:
            return 40;
        case SDL_SCANCODE_GRAVE:
            return 41;
        case SDL_SCANCODE_LSHIFT:
            return 42;
        case SDL_SCANCODE_BACKSLASH:
            return 43;
        case SDL_SCANCODE_NONUSHASH:
            return 43;
        case SDL_SCANCODE_COMMA:
            return 51;
        case SDL_SCANCODE_PERIOD:
            return 52;
        case SDL_SCANCODE_SLASH:
            return 53;
        case SDL_SCANCODE_KP_DIVIDE:
            return 53;
        case SDL_SCANCODE_RSHIFT:
            return 54;
        case SDL_SCANCODE_KP_MULTIPLY:
            return 55;
        case SDL_SCANCODE_LALT:
            return 56;
        case SDL_SCANCODE_RALT:
            return 56;
        case SDL_SCANCODE_SPACE:
            return 57;
        case SDL_SCANCODE_CAPSLOCK:
            return 58;
        case SDL_SCANCODE_NUMLOCKCLEAR:
            return 69;
        case SDL_SCANCODE_SCROLLLOCK:
            return 70;
        // From here the keypad and the cursor block share codes. BufferedKeyFromPress relies on
        // it: with Num Lock off, keypad 8 gives 72, just as Up does.
        case SDL_SCANCODE_KP_7:
        case SDL_SCANCODE_HOME:
            return 71;
        case SDL_SCANCODE_KP_8:
        case SDL_SCANCODE_UP:
            return 72;
        case SDL_SCANCODE_KP_9:
        case SDL_SCANCODE_PAGEUP:
            return 73;
        case SDL_SCANCODE_KP_MINUS:
            return 74;
        case SDL_SCANCODE_KP_4:
        case SDL_SCANCODE_LEFT:
            return 75;
        case SDL_SCANCODE_KP_5:
            return 76;
        case SDL_SCANCODE_KP_6:
        case SDL_SCANCODE_RIGHT:
            return 77;
        case SDL_SCANCODE_KP_PLUS:
            return 78;
        case SDL_SCANCODE_KP_1:
        case SDL_SCANCODE_END:
            return 79;
        case SDL_SCANCODE_KP_2:
        case SDL_SCANCODE_DOWN:
            return 80;
        case SDL_SCANCODE_KP_3:
        case SDL_SCANCODE_PAGEDOWN:
            return 81;
        case SDL_SCANCODE_KP_0:
        case SDL_SCANCODE_INSERT:
            return 82;
        case SDL_SCANCODE_KP_PERIOD:
        case SDL_SCANCODE_DELETE:
            return 83;
        case SDL_SCANCODE_NONUSBACKSLASH:
            return 86;
        case SDL_SCANCODE_F11:
            return 87;
        case SDL_SCANCODE_F12:
            return 88;
        default:
            return 0;
    }
}

// Keypad keys get 0 here because their meaning hangs on Num Lock, which this function is not told;
// BufferedKeyFromPress settles them afterwards.
uint8_t ExtendedScanFromScancode(SDL_Scancode scancode) {
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10)
        return static_cast<uint8_t>(59 + (scancode - SDL_SCANCODE_F1));
    switch (scancode) {
        case SDL_SCANCODE_HOME:
            return 71;
        case SDL_SCANCODE_UP:
            return 72;
        case SDL_SCANCODE_PAGEUP:
            return 73;
        case SDL_SCANCODE_LEFT:
            return 75;
        case SDL_SCANCODE_RIGHT:
            return 77;
        case SDL_SCANCODE_END:
            return 79;
        case SDL_SCANCODE_DOWN:
            return 80;
        case SDL_SCANCODE_PAGEDOWN:
            return 81;
        case SDL_SCANCODE_INSERT:
            return 82;
        case SDL_SCANCODE_DELETE:
            return 83;
        case SDL_SCANCODE_F11:
            return 133;  // the BIOS's code for F11 (F12, 134, is the screenshot)
        default:
            return 0;
    }
}

// 0 can mean "no such key" because none of these characters is 0; BufferedKeyFromPress tests the
// result that way.
uint8_t ControlCharacterFromScancode(SDL_Scancode scancode) {
    switch (scancode) {
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return 13;
        case SDL_SCANCODE_BACKSPACE:
            return 8;
        case SDL_SCANCODE_ESCAPE:
            return 27;
        case SDL_SCANCODE_TAB:
            return 9;
        default:
            return 0;
    }
}

// The first match wins, so the combinations with Alt or Ctrl stand before the plain keys.
BufferedKey BufferedKeyFromPress(SDL_Scancode scancode, SDL_Keycode symbol, uint16_t modifiers) {
    auto character = [](uint8_t code, bool dropsText = false) {
        return BufferedKey{BufferedKey::KindCharacter, code, dropsText};
    };
    auto extended = [](uint8_t scan, bool dropsText = false) {
        return BufferedKey{BufferedKey::KindExtended, scan, dropsText};
    };
    // AltGr (right Alt, or Ctrl+Alt on some layouts) types characters: it is
    // no Alt or Ctrl combination for the BIOS.
    bool altGr =
        (modifiers & KMOD_RALT) != 0 || ((modifiers & KMOD_CTRL) && (modifiers & KMOD_LALT));
    // With AltGr held both flags are false, so a letter key pressed with it falls through to the
    // empty result and its character is left to the text event.
    bool alt = !altGr && (modifiers & KMOD_LALT) != 0;
    bool ctrl = !altGr && (modifiers & KMOD_CTRL) != 0;
    // `symbol` follows the host's layout while `scancode` is the key's place; the two differ on a
    // keyboard that is not a US one.
    bool letter = symbol >= SDLK_a && symbol <= SDLK_z;

    // The letter key's position gives the scan code; the host would type the letter.
    if (alt && letter) return extended(Set1FromScancode(scancode), true);
    // Taken from the layout's letter, not the key's place: Ctrl+C is 'c' - 'a' + 1 = 3 wherever C
    // lies.
    if (ctrl && letter) return character(static_cast<uint8_t>(symbol - SDLK_a + 1), true);
    // Must come before the control characters, which would turn this key into a plain Backspace,
    // 8.
    if (ctrl && scancode == SDL_SCANCODE_BACKSPACE) return character(127);
    if (uint8_t control = ControlCharacterFromScancode(scancode)) return character(control);
    if (uint8_t scan = ExtendedScanFromScancode(scancode)) return extended(scan);
    // SDL numbers the keypad 1 to 9, then 0, then the period, so the range takes in those eleven
    // keys. The 5 is left out, having no cursor key as its partner.
    bool keypad = scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_PERIOD &&
                  scancode != SDL_SCANCODE_KP_5;
    // With Num Lock on the keypad types digits (as text); off, it is the
    // cursor block, with the same scan codes.
    if (keypad && (modifiers & KMOD_NUM) == 0) return extended(Set1FromScancode(scancode));
    // KindNone: the key-down event itself puts nothing in the buffer, as for a plain letter or a
    // keypad digit with Num Lock on.
    return {};
}
