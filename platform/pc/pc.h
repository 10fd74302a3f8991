// The PC as every host runs it: page 0 and the colour registers, the mouse
// driver's pointer and buttons, the BIOS key buffer and the keyboard's last
// scan code, the frame deadline, the random numbers, the speaker's tone
// timing. Hosts feed it through the Hand... routines; the programs read it
// through platform.h, implemented once (operations.cpp) over the answers of
// answers.h.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/keybuffer.h"
#include "platform/pc/keymap.h"
#include "platform/pc/pointer.h"
#include "platform/pc/presses.h"

struct Pc {
    std::array<uint8_t, 64000> screen{};  // page 0
    std::array<uint8_t, 768> dac{};       // the colour registers, 6-bit components
    bool graphics = false;                // in the graphics mode (SetGraphicsMode)

    // What the screen shows now, so that an unchanged picture is not sent
    // again: a program waiting for a click costs next to nothing.
    std::array<uint8_t, 64000> shownScreen{};
    std::array<uint8_t, 768> shownDac{};
    int shownPointer = -1;     // column + 320 * row, -1 when hidden
    bool screenStale = true;   // new, exposed, resized: must be sent again
    double lastShown = -1e18;  // ms, when ShowPage last looked

    PointerMotion pointer;
    int pointerShows = 0;  // shows minus hides since the reset: visible when > 0
    ButtonPresses buttons;

    KeyBuffer keys;
    ScanCodes scanCodes;
    uint8_t shiftState = 0;  // the BIOS's shift-state byte: Shift, Ctrl, Alt held
    // The text that follows the last key press is that key's, and the BIOS gave
    // the key otherwise (Alt+A is 0 and a scan code, not "a"): it is dropped.
    bool dropText = false;
    // The program waits for a key (GetKey found the buffer empty), and what
    // its line holds: a host with an on-screen keyboard shows it then.
    bool waitingForKey = false;
    uint8_t typing = 0;  // TypingHint

    double rate = 70;         // frames a second of PaceFrame; 0 unpaced
    double nextFrame = 0;     // ms, the deadline of the next frame
    bool framePaced = false;  // nextFrame holds a deadline

    std::mt19937 generator{12345};
    std::vector<std::string> arguments;  // the command line left for the program

    bool toneOn = false;
    double toneStartMs = 0;

    bool windowClosed = false;  // the run ends because the player closed the window
};

Pc& ThePc();
// Puts the machine as it is at power-on (the scripted machine, at each run).
void ResetPc();

// ---- what a hand does, as hosts pass it on (ignored while the answers are
// not the hand's, HandCounts, but for Esc, which stops the run)
// The host's mouse moved by (dx, dy) pixels over a picture shown that large.
void HandMoved(double dx, double dy, int pictureWidth, int pictureHeight);
// The host's pointer is at `across`, `down` (fractions 0 to 1) of the picture,
// for a host whose pointer is not captured: the machine's pointer goes there.
void HandPointedAt(double across, double down);
void HandButton(uint16_t bit, bool down);  // bit 0 left, 1 right, 2 middle
// A key went down or up. `letter`: its letter on the host's layout ('a' to
// 'z'), 0 for keys that are no letter; `modifiers`: KeyModifier bits.
void HandKey(KeyUsage key, char letter, uint16_t modifiers, bool down);
// Text the host typed for the last key press (UTF-8).
void HandText(std::string_view utf8);
// The host took the mouse away (focus lost): nothing stays held.
void HandLetGo();
// A game controller's stick moved the pointer by (dx, dy) units of the
// pointer's own range.
void HandStepped(double dx, double dy);
// The player closed the window: a normal end at once (windowClosed says so).
[[noreturn]] void HandClosedWindow();

// ---- showing page 0: the one place that decides when
enum ShowMoment : uint8_t {
    ShowFrameEnd,   // a paced frame ended: the picture the player is meant to see
    ShowWhileBusy,  // a poll, a wait, an unpaced frame: only once a display refresh
    ShowNow,        // the screen was just opened, exposed or resized
};
void ShowPage(ShowMoment moment);

// ---- time
// Paces one frame to the frame rate (the deadline kept from frame to frame).
void PaceToRate();
// Sleeps `ms`, showing page 0 meanwhile when the wait is long enough to see.
void SleepShowing(double ms);
// The look at the hand before a query: events taken, the page shown when due.
void LookAtHand();
// WaitMs's sleep: a short one (a beep's) in one piece, a longer one showing.
void WaitOut(uint16_t milliseconds);
