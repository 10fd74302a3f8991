// The browser's keys reach the PC core as the desktop's do: KeyboardEvent.code
// becomes the key's place (the USB number SDL's scancode also is), and a key
// press typed in either host leaves the same bytes in the BIOS key buffer.
#include "platform/web/keycodes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "platform/pc/keymap.h"
#include "platform/pc/pc.h"
#include "platform/sdl/machine.h"
#include "tests/support/sdl_events.h"

// The expected value is computed from the desktop's scancode, not written as a number, so the test
// holds the two conversions to each other.
TEST(WebKeyCodes, NamesGiveTheDesktopKeysScancodes) {
    struct Case {
        const char* code;
        // SDL_SCANCODE_UNKNOWN marks a name that has to be refused: it must then give the same
        // usage as a scancode that is no key.
        SDL_Scancode scancode;
    };
    // The last rows are near misses of names that follow a pattern: too few or too many letters
    // (Key, KeyAB), a small letter (Keya), a number outside F1 to F12 (F0, F13) and a number with
    // something after it (F1x). Comparing just the start of a name would let some of them through.
    const Case cases[] = {
        {"KeyA", SDL_SCANCODE_A},
        {"KeyQ", SDL_SCANCODE_Q},
        {"KeyZ", SDL_SCANCODE_Z},
        {"Digit1", SDL_SCANCODE_1},
        {"Digit9", SDL_SCANCODE_9},
        {"Digit0", SDL_SCANCODE_0},
        {"F1", SDL_SCANCODE_F1},
        {"F10", SDL_SCANCODE_F10},
        {"F11", SDL_SCANCODE_F11},
        {"F12", SDL_SCANCODE_F12},
        {"Enter", SDL_SCANCODE_RETURN},
        {"Escape", SDL_SCANCODE_ESCAPE},
        {"Backspace", SDL_SCANCODE_BACKSPACE},
        {"Tab", SDL_SCANCODE_TAB},
        {"Space", SDL_SCANCODE_SPACE},
        {"Minus", SDL_SCANCODE_MINUS},
        {"Backquote", SDL_SCANCODE_GRAVE},
        {"IntlBackslash", SDL_SCANCODE_NONUSBACKSLASH},
        {"ArrowUp", SDL_SCANCODE_UP},
        {"ArrowLeft", SDL_SCANCODE_LEFT},
        {"Home", SDL_SCANCODE_HOME},
        {"Delete", SDL_SCANCODE_DELETE},
        {"Numpad1", SDL_SCANCODE_KP_1},
        {"Numpad9", SDL_SCANCODE_KP_9},
        {"Numpad0", SDL_SCANCODE_KP_0},
        {"NumpadDecimal", SDL_SCANCODE_KP_PERIOD},
        {"NumpadEnter", SDL_SCANCODE_KP_ENTER},
        {"NumLock", SDL_SCANCODE_NUMLOCKCLEAR},
        {"ShiftRight", SDL_SCANCODE_RSHIFT},
        {"ControlLeft", SDL_SCANCODE_LCTRL},
        {"AltRight", SDL_SCANCODE_RALT},
        // Keys the PC keyboard did not have, and names that are no key.
        {"MetaLeft", SDL_SCANCODE_UNKNOWN},
        {"F13", SDL_SCANCODE_UNKNOWN},
        {"F0", SDL_SCANCODE_UNKNOWN},
        {"Key", SDL_SCANCODE_UNKNOWN},
        {"KeyAB", SDL_SCANCODE_UNKNOWN},
        {"Keya", SDL_SCANCODE_UNKNOWN},
        {"F1x", SDL_SCANCODE_UNKNOWN},
        {"", SDL_SCANCODE_UNKNOWN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UsageFromKeyCode(c.code), UsageFromScancode(c.scancode)) << c.code;
}

TEST(WebKeyCodes, TheSharedTablesReadTheirUsages) {
    // KeyboardEvent.code names the place (a French A is where "KeyQ" is), so
    // it gives the scan code of that place, 16, as the PC did.
    EXPECT_EQ(Set1FromKey(UsageFromKeyCode("KeyQ")), 16);
    // The buffer test below expects these same values from whole key presses: F11 as 0 and then
    // 133, Enter as 13. When both tests fail, look at the tables first.
    EXPECT_EQ(ExtendedScanFromKey(UsageFromKeyCode("F11")), 133);
    EXPECT_EQ(ControlCharacterFromKey(UsageFromKeyCode("Enter")), 13);
}

namespace {

// Empties the key buffer while copying it, so a call whose result is dropped serves to clear it. A
// key that has no character takes two bytes, 0 and then its scan code.
std::vector<uint8_t> TakeBuffer() {
    std::vector<uint8_t> bytes;
    while (!ThePc().keys.Empty()) bytes.push_back(ThePc().keys.Pop());
    return bytes;
}

}  // namespace

// Plays each key press twice, once as SDL events and once as a browser's key event, and holds both
// to one expected list. A change that moves one host away from the other fails for that host
// alone, which the message names.
TEST(WebKeyCodes, BothHostsBufferTheSameKeys) {
    struct Case {
        const char* what;
        // The desktop: SDL's key-down event, and the text SDL types after it (or none).
        SDL_Scancode scancode;
        // The symbol is what the layout puts on the key, while the scancode is the key's place.
        // They part in the AZERTY case, where the place is Q and the symbol is a.
        SDL_Keycode symbol;
        uint16_t sdlModifiers;
        const char* sdlText;
        // The browser: KeyboardEvent's code and key, Ctrl, Alt, Shift.
        const char* code;
        // Either the typed character in UTF-8 or, for a key that types none, a name such as
        // ArrowRight.
        const char* key;
        // Num Lock has no field here, so the key has to tell it: Numpad4 comes with ArrowLeft when
        // it is off and with 4 when it is on. AltGr has none either, and shows up as Ctrl and Alt
        // together or not at all.
        bool ctrl, alt, shift;
        // May be empty: the euro sign leaves nothing in the buffer, in either host.
        std::vector<uint8_t> buffered;
    };
    // With Ctrl or Alt alone the desktop may still send the text "a", yet only 1, or 0 and 30, may
    // be buffered, so that text has to be dropped. With Ctrl and Alt together it is the text that
    // counts: AltGr+0 has to leave '@', not a scan code. Letters can also be replaced by plain
    // ones, as é by e, or by two, as œ by o and e.
    const Case cases[] = {
        {"a", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, "a", "KeyA", "a", false, false, false, {'a'}},
        {"Shift+A",
         SDL_SCANCODE_A,
         SDLK_a,
         KMOD_LSHIFT,
         "A",
         "KeyA",
         "A",
         false,
         false,
         true,
         {'A'}},
        {"Ctrl+A", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, "a", "KeyA", "a", true, false, false, {1}},
        {"Ctrl+H",
         SDL_SCANCODE_H,
         SDLK_h,
         KMOD_LCTRL,
         nullptr,
         "KeyH",
         "h",
         true,
         false,
         false,
         {8}},
        {"Ctrl+Backspace",
         SDL_SCANCODE_BACKSPACE,
         SDLK_BACKSPACE,
         KMOD_LCTRL,
         nullptr,
         "Backspace",
         "Backspace",
         true,
         false,
         false,
         {127}},
        {"Alt+A", SDL_SCANCODE_A, SDLK_a, KMOD_LALT, "a", "KeyA", "a", false, true, false, {0, 30}},
        {"Alt+A, AZERTY",
         SDL_SCANCODE_Q,
         SDLK_a,
         KMOD_LALT,
         "a",
         "KeyQ",
         "a",
         false,
         true,
         false,
         {0, 16}},
        {"Enter",
         SDL_SCANCODE_RETURN,
         SDLK_RETURN,
         KMOD_NONE,
         nullptr,
         "Enter",
         "Enter",
         false,
         false,
         false,
         {13}},
        {"Esc",
         SDL_SCANCODE_ESCAPE,
         SDLK_ESCAPE,
         KMOD_NONE,
         nullptr,
         "Escape",
         "Escape",
         false,
         false,
         false,
         {27}},
        {"Space",
         SDL_SCANCODE_SPACE,
         SDLK_SPACE,
         KMOD_NONE,
         " ",
         "Space",
         " ",
         false,
         false,
         false,
         {' '}},
        {"Right",
         SDL_SCANCODE_RIGHT,
         SDLK_RIGHT,
         KMOD_NONE,
         nullptr,
         "ArrowRight",
         "ArrowRight",
         false,
         false,
         false,
         {0, 77}},
        {"F11",
         SDL_SCANCODE_F11,
         SDLK_F11,
         KMOD_NONE,
         nullptr,
         "F11",
         "F11",
         false,
         false,
         false,
         {0, 133}},
        {"keypad 4, Num Lock off",
         SDL_SCANCODE_KP_4,
         SDLK_KP_4,
         KMOD_NONE,
         nullptr,
         "Numpad4",
         "ArrowLeft",
         false,
         false,
         false,
         {0, 75}},
        {"keypad 4, Num Lock on",
         SDL_SCANCODE_KP_4,
         SDLK_KP_4,
         KMOD_NUM,
         "4",
         "Numpad4",
         "4",
         false,
         false,
         false,
         {'4'}},
        {"é on a French layout",
         SDL_SCANCODE_2,
         0xE9,
         KMOD_NONE,
         "\xc3\xa9",
         "Digit2",
         "\xc3\xa9",
         false,
         false,
         false,
         {'e'}},
        {"AltGr+E, a euro sign",
         SDL_SCANCODE_E,
         SDLK_e,
         KMOD_RALT,
         "\xe2\x82\xac",
         "KeyE",
         "\xe2\x82\xac",
         false,
         false,
         false,
         {}},
        // Windows sends AltGr as Ctrl+Alt, on the desktop (SDL) and in the browser.
        {"AltGr+0 on a French layout, as Ctrl+Alt",
         SDL_SCANCODE_0,
         SDLK_0,
         KMOD_LCTRL | KMOD_RALT,
         "@",
         "Digit0",
         "@",
         true,
         true,
         false,
         {'@'}},
        {"AltGr+5 on a French layout, as Ctrl+Alt",
         SDL_SCANCODE_5,
         SDLK_5,
         KMOD_LCTRL | KMOD_RALT,
         "[",
         "Digit5",
         "[",
         true,
         true,
         false,
         {'['}},
        {"AltGr+E on a Polish layout, as Ctrl+Alt (no such letter on the PC: its plain letter)",
         SDL_SCANCODE_E,
         SDLK_e,
         KMOD_LCTRL | KMOD_RALT,
         "\xc4\x99",
         "KeyE",
         "\xc4\x99",
         true,
         true,
         false,
         {'e'}},
        {"\xc5\x93 on a French layout (AltGr+O on Linux)",
         SDL_SCANCODE_O,
         SDLK_o,
         KMOD_RALT,
         "\xc5\x93",
         "KeyO",
         "\xc5\x93",
         false,
         false,
         false,
         {'o', 'e'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The buffer belongs to the one PC that the whole program shares, so whatever an earlier
        // case or test left in it is thrown away first.
        TakeBuffer();
        HandleKeyEvent(SdlKeyDown(c.scancode, c.symbol, c.sdlModifiers));
        // Text follows the key, as in SDL, which reports a typed character after its key-down
        // event.
        if (c.sdlText) HandleKeyEvent(SdlText(c.sdlText));
        // Reading the buffer also empties it, so the browser's half starts from nothing.
        EXPECT_EQ(TakeBuffer(), c.buffered) << "the desktop";

        BrowserKeyPress press = PressFromBrowser(c.code, c.key, c.ctrl, c.alt, c.shift);
        // The browser's half gives the key and its text in the same order as the desktop's. An
        // empty text is not handed over, just as a null sdlText sends no event.
        HandKey(press.key, press.letter, press.modifiers, true);
        if (!press.text.empty()) HandText(press.text);
        EXPECT_EQ(TakeBuffer(), c.buffered) << "the browser";
    }
}

// Each key goes to one of three places: the program, the browser or the full screen switch. The
// answer depends on the keys held and on the list of keys the page claims for itself.
TEST(WebKeyCodes, BrowserKeepsItsOwnKeys) {
    // The editor's keys that are the browser's elsewhere.
    constexpr std::string_view editor[] = {"F1", "F2", "F5", "F6", "Ctrl+z", "Ctrl+y"};
    struct Case {
        const char* what;
        const char* code;
        const char* key;
        // Shift is not among them, since RouteFromBrowser is not given it: to this test
        // Shift+Right is the same call as Right.
        bool ctrl, alt, meta;
        // Chooses whether the editor's list is handed over, so the same key can be tried with and
        // without it, as F5 is.
        bool inEditor;
        KeyRoute route;
    };
    // Ctrl or Alt with another key is the browser's unless the list claims it; both together are
    // AltGr and go to the program. The list is matched by what the key types, not by its place:
    // Ctrl and KeyW typing z is the editor's undo, while KeyW typing w stays the browser's. Caps
    // Lock makes no difference to that match. F12 is not in the list, so it stays the browser's in
    // the editor as well.
    const Case cases[] = {
        {"a letter", "KeyA", "a", false, false, false, false, RouteProgram},
        {"Enter", "Enter", "Enter", false, false, false, false, RouteProgram},
        {"Tab", "Tab", "Tab", false, false, false, false, RouteProgram},
        {"Esc", "Escape", "Escape", false, false, false, false, RouteProgram},
        {"an arrow", "ArrowLeft", "ArrowLeft", false, false, false, false, RouteProgram},
        // Shift and an arrow: a viewer's marker, never the browser's selection.
        {"Shift+Right", "ArrowRight", "ArrowRight", false, false, false, false, RouteProgram},
        {"Ctrl itself", "ControlLeft", "Control", true, false, false, false, RouteProgram},
        {"Alt itself", "AltLeft", "Alt", false, true, false, false, RouteProgram},
        {"AltGr as Ctrl+Alt", "Digit0", "@", true, true, false, false, RouteProgram},
        {"Cmd+Q", "KeyQ", "q", false, false, true, false, RouteBrowser},
        {"Cmd+A in the editor", "KeyA", "a", false, false, true, true, RouteBrowser},
        {"F11, full screen", "F11", "F11", false, false, false, false, RouteBrowser},
        {"F12, the tools", "F12", "F12", false, false, false, true, RouteBrowser},
        {"F5 reloads the game's page", "F5", "F5", false, false, false, false, RouteBrowser},
        {"F5 tries the editor's level", "F5", "F5", false, false, false, true, RouteProgram},
        {"F2 saves the editor's level", "F2", "F2", false, false, false, true, RouteProgram},
        {"F3 finds in the game's page", "F3", "F3", false, false, false, false, RouteBrowser},
        {"Ctrl+F finds", "KeyF", "f", true, false, false, true, RouteBrowser},
        {"Ctrl++ zooms", "Equal", "+", true, false, false, false, RouteBrowser},
        {"Ctrl+- zooms", "Minus", "-", true, false, false, false, RouteBrowser},
        {"Ctrl+0 zooms", "Digit0", "0", true, false, false, false, RouteBrowser},
        {"Ctrl+R reloads", "KeyR", "r", true, false, false, false, RouteBrowser},
        {"Alt+Left goes back", "ArrowLeft", "ArrowLeft", false, true, false, false, RouteBrowser},
        {"Alt+F opens the menu", "KeyF", "f", false, true, false, false, RouteBrowser},
        {"Ctrl+Z in the game's page", "KeyZ", "z", true, false, false, false, RouteBrowser},
        {"Ctrl+Z undoes in the editor", "KeyZ", "z", true, false, false, true, RouteProgram},
        {"Ctrl+Z, AZERTY, in the editor", "KeyW", "z", true, false, false, true, RouteProgram},
        {"Ctrl+Z with Caps Lock, in the editor", "KeyZ", "Z", true, false, false, true,
         RouteProgram},
        {"Ctrl+Y redoes in the editor", "KeyY", "y", true, false, false, true, RouteProgram},
        {"Ctrl+W in the editor", "KeyW", "w", true, false, false, true, RouteBrowser},
        {"Alt+Enter", "Enter", "Enter", false, true, false, false, RouteFullScreen},
        {"Alt+keypad Enter", "NumpadEnter", "Enter", false, true, false, true, RouteFullScreen},
    };
    for (const Case& c : cases) {
        // Starts as an empty span, which stands for a page that claims no keys. A span does not
        // own its strings; the editor array outlives the loop, so pointing at it is enough.
        std::span<const std::string_view> keys;
        if (c.inEditor) keys = editor;
        EXPECT_EQ(RouteFromBrowser(c.code, c.key, c.ctrl, c.alt, c.meta, keys), c.route) << c.what;
    }
}

// Characters are read from what the layout types, so a viewer's key works wherever a keyboard has
// it. The keypad is told apart by its code instead.
TEST(WebKeyCodes, ViewerKeysReadWhatTheLayoutTypes) {
    struct Case {
        const char* what;
        const char* code;
        const char* key;
        // KeyNone means that the key does nothing in the viewer, even if its place is that of a
        // viewer key on another layout.
        KeyUsage control;
    };
    // Digit6 typing '-' has to give KeyMinus, while Minus typing ')' gives KeyNone. Both '+' and
    // '=' give KeyEquals, so zooming in needs no Shift on QWERTY. The keypad has to be recognised
    // before the character is looked at: NumpadAdd also types '+' but must give KeyPadPlus, and
    // NumpadDecimal gives KeyPadPeriod even where it types a comma.
    const Case cases[] = {
        {"Space", "Space", " ", KeySpace},
        {"Left", "ArrowLeft", "ArrowLeft", KeyLeft},
        {"Right", "ArrowRight", "ArrowRight", KeyRight},
        {"Esc", "Escape", "Escape", KeyEscape},
        {"Enter", "Enter", "Enter", KeyReturn},
        {"QWERTY '+' (Shift and '=')", "Equal", "+", KeyEquals},
        {"QWERTY '='", "Equal", "=", KeyEquals},
        {"QWERTY '-'", "Minus", "-", KeyMinus},
        {"QWERTY '.'", "Period", ".", KeyPeriod},
        {"AZERTY '-' on the 6", "Digit6", "-", KeyMinus},
        {"AZERTY '.' with Shift", "Comma", ".", KeyPeriod},
        {"AZERTY ':' where QWERTY has '.'", "Period", ":", KeyNone},
        {"AZERTY ')' where QWERTY has '-'", "Minus", ")", KeyNone},
        {"German '+' beside the P", "BracketRight", "+", KeyEquals},
        {"a letter", "KeyA", "a", KeyNone},
        {"the keypad's +", "NumpadAdd", "+", KeyPadPlus},
        {"the keypad's -", "NumpadSubtract", "-", KeyPadMinus},
        {"the keypad's decimal typing a comma", "NumpadDecimal", ",", KeyPadPeriod},
    };
    for (const Case& c : cases) EXPECT_EQ(ViewerKeyFromBrowser(c.code, c.key), c.control) << c.what;
}
