// How host keys and typed text reach the program: code-page-437 characters,
// extended keys as 0 and their scan code, and the keyboard's set-1 codes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/pc/keymap.h"
#include "platform/pc/pc.h"
#include "platform/sdl/machine.h"
#include "tests/support/sdl_events.h"

namespace {

// The desktop's keys as the core's tables read them: SDL's scancode as the
// key's place, its keycode as the layout's letter, its modifier bits.
uint8_t Extended(SDL_Scancode key) {
    return ExtendedScanFromKey(UsageFromScancode(key));
}
uint8_t Control(SDL_Scancode key) {
    return ControlCharacterFromKey(UsageFromScancode(key));
}
uint8_t Set1(SDL_Scancode key) {
    return Set1FromKey(UsageFromScancode(key));
}
BufferedKey Press(SDL_Scancode key, SDL_Keycode symbol, uint16_t modifiers) {
    char letter = symbol >= SDLK_a && symbol <= SDLK_z ? static_cast<char>(symbol) : 0;
    return BufferedKeyFromPress(UsageFromScancode(key), letter, ModifiersFromSdl(modifiers));
}

std::vector<uint8_t> Cp437(std::string_view utf8) {
    std::vector<uint8_t> codes;
    ForEachCp437(utf8, [&](uint8_t code) { codes.push_back(code); });
    return codes;
}

TEST(SdlKeys, TypedTextBecomesCodePage437) {
    struct Case {
        const char* utf8;
        std::vector<uint8_t> codes;
    };
    const Case cases[] = {
        {"A", {'A'}},
        {"z9 .", {'z', '9', ' ', '.'}},
        {"é", {130}},
        {"è", {138}},
        {"à", {133}},
        {"ç", {135}},
        {"ô", {147}},
        {"ü", {129}},
        {"É", {144}},
        {"ß", {225}},
        {"£", {156}},
        {"\u00a0", {255}},
        {"€", {}},  // no code in the page: dropped
        {"漢", {}},
        {"😀x", {'x'}},     // four-byte character dropped, the next kept
        {"\x7f\x1b", {}},  // controls never come as text
        {"a\xc3", {'a'}},  // cut in the middle of a character
        {"\x80"
         "b",
         {'b'}},                   // stray continuation byte
        {"\xc3(", {'('}},          // a bad sequence loses only its own byte
        {"\xf8\x80\x83\xa9", {}},  // F8 leads no character, here an é of five bytes' form
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(Cp437(c.utf8), c.codes);
    }
}

// At the prompts the font has no accents: an accented Latin letter is typed
// as its plain letter, so that "Zoé" is ZOE, not ZO and a gap; every other
// character is typed as its code-page-437 code, as before.
TEST(SdlKeys, AccentedLettersAreTypedAsTheirPlainLetters) {
    struct Case {
        const char* utf8;
        std::string typed;
    };
    const Case cases[] = {
        {"Zoé", "Zoe"},
        {"ÉLÈVE", "ELEVE"},
        {"çà", "ca"},
        {"Ç", "C"},
        {"ÀÂÄ àâä", "AAA aaa"},
        {"ÊËÎÏÔÖÙÛÜŸ", "EEIIOOUUUY"},
        {"œuvre", "oeuvre"},  // the joined letters come apart
        {"ŒÆæ", "OEAEae"},
        {"Straße", "Strasse"},
        {"Þór", "THor"},  // capitals the prompt makes of it anyway
        {"Øre ñ", "Ore n"},
        {"Łódź", "Lodz"},  // Latin Extended-A: Polish, Czech, Turkish...
        {"ŠčĞışŽ", "ScGisZ"},
        {"ſ", "s"},
        {"e\xcc\x81", "e"},  // a combining accent after its letter: dropped
        {"×÷", "\xf6"},      // signs, not letters: ÷ its own code, × none
        {"£ß",
         "\x9c"
         "ss"},
        {"€", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        std::string typed;
        ForEachTypedCharacter(c.utf8, [&](uint8_t code) { typed += char(code); });
        EXPECT_EQ(typed, c.typed);
    }
    // Only letters have plain letters.
    for (uint32_t codePoint : {0x41u, 0xBFu, 0xD7u, 0xF7u, 0x180u, 0x20ACu})
        EXPECT_EQ(PlainLetters(codePoint), nullptr) << codePoint;
}

TEST(SdlKeys, ExtendedKeysGiveTheBiosScanCodes) {
    struct Case {
        SDL_Scancode key;
        uint8_t scan;
    };
    const Case cases[] = {
        {SDL_SCANCODE_RIGHT, 77},  {SDL_SCANCODE_LEFT, 75},     {SDL_SCANCODE_UP, 72},
        {SDL_SCANCODE_DOWN, 80},   {SDL_SCANCODE_HOME, 71},     {SDL_SCANCODE_END, 79},
        {SDL_SCANCODE_PAGEUP, 73}, {SDL_SCANCODE_PAGEDOWN, 81}, {SDL_SCANCODE_INSERT, 82},
        {SDL_SCANCODE_DELETE, 83}, {SDL_SCANCODE_F1, 59},       {SDL_SCANCODE_F10, 68},
        {SDL_SCANCODE_A, 0},       {SDL_SCANCODE_RETURN, 0},    {SDL_SCANCODE_ESCAPE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.key));
        EXPECT_EQ(Extended(c.key), c.scan);
    }
    EXPECT_EQ(Control(SDL_SCANCODE_RETURN), 13);
    EXPECT_EQ(Control(SDL_SCANCODE_KP_ENTER), 13);
    EXPECT_EQ(Control(SDL_SCANCODE_BACKSPACE), 8);
    EXPECT_EQ(Control(SDL_SCANCODE_ESCAPE), 27);
    EXPECT_EQ(Control(SDL_SCANCODE_TAB), 9);
    EXPECT_EQ(Control(SDL_SCANCODE_A), 0);
}

TEST(SdlKeys, KeyPressesGiveWhatTheBiosBuffered) {
    constexpr auto None = BufferedKey::KindNone;
    constexpr auto Char = BufferedKey::KindCharacter;
    constexpr auto Ext = BufferedKey::KindExtended;
    struct Case {
        const char* what;
        SDL_Scancode key;
        SDL_Keycode symbol;
        uint16_t modifiers;
        BufferedKey::Kind kind;
        uint8_t code;
        bool dropsText;
    };
    const Case cases[] = {
        {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, Char, 13, false},
        {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, Char, 8, false},
        {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, Char, 27, false},
        {"Ctrl+H", SDL_SCANCODE_H, SDLK_h, KMOD_LCTRL, Char, 8, true},
        {"Ctrl+M", SDL_SCANCODE_M, SDLK_m, KMOD_RCTRL, Char, 13, true},
        {"Ctrl+A", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, Char, 1, true},
        {"Ctrl+Z", SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL | KMOD_SHIFT, Char, 26, true},
        // A French layout: the letter comes from the layout, as KEYB gave it.
        {"Ctrl+A, AZERTY", SDL_SCANCODE_Q, SDLK_a, KMOD_LCTRL, Char, 1, true},
        {"Ctrl+Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_LCTRL, Char, 127, false},
        {"Alt+A", SDL_SCANCODE_A, SDLK_a, KMOD_LALT, Ext, 30, true},
        {"Alt+Z", SDL_SCANCODE_Z, SDLK_z, KMOD_LALT | KMOD_SHIFT, Ext, 44, true},
        // The scan code is the key's place: AZERTY's A sits where QWERTY's Q is.
        {"Alt+A, AZERTY", SDL_SCANCODE_Q, SDLK_a, KMOD_LALT, Ext, 16, true},
        {"Alt+1", SDL_SCANCODE_1, SDLK_1, KMOD_LALT, None, 0, false},
        // AltGr types characters (the text event): no Alt or Ctrl key for the BIOS.
        {"AltGr+E", SDL_SCANCODE_E, SDLK_e, KMOD_RALT, None, 0, false},
        {"Ctrl+Alt+E", SDL_SCANCODE_E, SDLK_e, KMOD_LCTRL | KMOD_LALT, None, 0, false},
        {"a", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, None, 0, false},
        {"Shift+A", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, None, 0, false},
        {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, Ext, 77, false},
        {"keypad 4, Num Lock off", SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_NONE, Ext, 75, false},
        {"keypad 4, Num Lock on", SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_NUM, None, 0, false},
        {"keypad 5", SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NONE, None, 0, false},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, Char, 13, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BufferedKey key = Press(c.key, c.symbol, c.modifiers);
        EXPECT_EQ(key.kind, c.kind);
        EXPECT_EQ(key.code, c.code);
        EXPECT_EQ(key.dropsText, c.dropsText);
    }
}

TEST(SdlKeys, TheTextOfAnAltLetterIsNotTyped) {
    KeyBuffer& keys = ThePc().keys;
    while (!keys.Empty()) keys.Pop();
    // The host types "a" after Alt+A's key-down on some systems and not on
    // others; either way only the key's place reaches the buffer.
    HandleKeyEvent(SdlKeyDown(SDL_SCANCODE_A, SDLK_a, KMOD_LALT));
    HandleKeyEvent(SdlText("a"));
    HandleKeyEvent(SdlKeyDown(SDL_SCANCODE_B, SDLK_b, KMOD_LALT));
    HandleKeyEvent(SdlKeyDown(SDL_SCANCODE_C, SDLK_c, KMOD_NONE));
    HandleKeyEvent(SdlText("c"));
    HandleKeyEvent(SdlText("\xc3\xa9"));  // more text with no key: an input method's, typed
    HandleKeyEvent(SdlKeyDown(SDL_SCANCODE_H, SDLK_h, KMOD_LCTRL));
    std::vector<uint8_t> got;
    while (!keys.Empty()) got.push_back(keys.Pop());
    EXPECT_EQ(got, (std::vector<uint8_t>{0, 30, 0, 48, 'c', 'e', 8}));
}

// The BIOS's shift-state byte follows the window system's key events: each
// shift key's own bit, and what the other events say is held (a Shift pressed
// while another window had the keyboard, a Ctrl let go there).
TEST(SdlKeys, TheShiftStateFollowsTheKeysHeld) {
    struct Step {
        const char* what;
        SDL_Event event;
        uint8_t state;  // after it
    };
    const Step steps[] = {
        {"left Shift down", SdlKeyDown(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT), 2},
        {"left Ctrl down", SdlKeyDown(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LSHIFT | KMOD_LCTRL),
         2 | 4},
        {"Ctrl+Shift+Z", SdlKeyDown(SDL_SCANCODE_Z, SDLK_z, KMOD_LSHIFT | KMOD_LCTRL), 2 | 4},
        {"right Shift down too",
         SdlKeyDown(SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_SHIFT | KMOD_LCTRL), 1 | 2 | 4},
        {"left Shift up", SdlKeyUp(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_RSHIFT | KMOD_LCTRL),
         1 | 4},
        {"right Shift up", SdlKeyUp(SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_LCTRL), 4},
        {"Ctrl let go in another window", SdlKeyDown(SDL_SCANCODE_A, SDLK_a, KMOD_NONE), 0},
        {"Shift pressed in another window", SdlKeyDown(SDL_SCANCODE_B, SDLK_b, KMOD_RSHIFT), 2},
        {"left Alt", SdlKeyDown(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT), 8},
        {"AltGr", SdlKeyDown(SDL_SCANCODE_RALT, SDLK_RALT, KMOD_LALT | KMOD_RALT), 8},
        {"Alt up", SdlKeyUp(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE), 0},
    };
    ThePc().shiftState = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        HandleKeyEvent(step.event);
        EXPECT_EQ(ThePc().shiftState, step.state);
    }
    HandleKeyEvent(SdlKeyDown(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT));
    HandLetGo();  // the window lost the keyboard: nothing stays held
    EXPECT_EQ(ThePc().shiftState, 0);
    while (!ThePc().keys.Empty()) ThePc().keys.Pop();
}

TEST(SdlKeys, Set1MakeCodesByPosition) {
    struct Case {
        SDL_Scancode key;
        uint8_t make;
    };
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, 1},
        {SDL_SCANCODE_1, 2},
        {SDL_SCANCODE_0, 11},
        {SDL_SCANCODE_Q, 16},
        {SDL_SCANCODE_P, 25},
        {SDL_SCANCODE_RETURN, 28},
        {SDL_SCANCODE_A, 30},
        {SDL_SCANCODE_L, 38},
        {SDL_SCANCODE_Z, 44},
        {SDL_SCANCODE_M, 50},
        {SDL_SCANCODE_SPACE, 57},
        {SDL_SCANCODE_F1, 59},
        {SDL_SCANCODE_F10, 68},
        {SDL_SCANCODE_F12, 88},
        {SDL_SCANCODE_RIGHT, 77},
        {SDL_SCANCODE_LSHIFT, 42},
        {SDL_SCANCODE_BACKSPACE, 14},
        {SDL_SCANCODE_APPLICATION, 0},
        // The keypad, every key: without Num Lock its codes are the cursor block's.
        {SDL_SCANCODE_NUMLOCKCLEAR, 69},
        {SDL_SCANCODE_KP_DIVIDE, 53},
        {SDL_SCANCODE_KP_MULTIPLY, 55},
        {SDL_SCANCODE_KP_7, 71},
        {SDL_SCANCODE_KP_8, 72},
        {SDL_SCANCODE_KP_9, 73},
        {SDL_SCANCODE_KP_MINUS, 74},
        {SDL_SCANCODE_KP_4, 75},
        {SDL_SCANCODE_KP_5, 76},
        {SDL_SCANCODE_KP_6, 77},
        {SDL_SCANCODE_KP_PLUS, 78},
        {SDL_SCANCODE_KP_1, 79},
        {SDL_SCANCODE_KP_2, 80},
        {SDL_SCANCODE_KP_3, 81},
        {SDL_SCANCODE_KP_ENTER, 28},
        {SDL_SCANCODE_KP_0, 82},
        {SDL_SCANCODE_KP_PERIOD, 83},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.key));
        EXPECT_EQ(Set1(c.key), c.make);
    }
    // Every code is a make code: its break (+128) must not collide with another make.
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s)
        EXPECT_LT(Set1(static_cast<SDL_Scancode>(s)), 128) << s;
}

TEST(SdlKeys, KeyBufferKeepsExtendedKeysWhole) {
    KeyBuffer keys;
    for (int i = 0; i < 63; ++i) ASSERT_TRUE(keys.Push('a'));
    // One place left: an extended key needs two, so it is refused whole.
    EXPECT_FALSE(keys.PushExtended(77));
    EXPECT_TRUE(keys.Push('b'));
    EXPECT_FALSE(keys.Push('c'));  // full
    for (int i = 0; i < 63; ++i) ASSERT_EQ(keys.Pop(), 'a');
    EXPECT_EQ(keys.Pop(), 'b');
    EXPECT_TRUE(keys.Empty());
    // Around the ring's end, in order.
    EXPECT_TRUE(keys.PushExtended(75));
    EXPECT_TRUE(keys.Push(13));
    EXPECT_EQ(keys.Pop(), 0);
    EXPECT_EQ(keys.Pop(), 75);
    EXPECT_EQ(keys.Pop(), 13);
    EXPECT_EQ(keys.Pop(), 0);  // empty reads as 0, never outside the ring
}

}  // namespace
