// The scripted machine of the tests, the computer player and the hall's
// verifier: a test (or a recorded game) gives the inputs as a
// timeline, runs a program against the platform operations, and reads back
// what the machine showed, played and wrote.
//
// Time is virtual and starts at 0 ms. It moves on only through the platform:
//   PaceFrame       + one frame (1000 / frame rate ms; the rate is 70 unless set)
//   WaitMs(n)       + n ms
//   IdleWait        to the next event of the timeline (+ 10 ms when none is left)
//   GetKey          to the next key of the timeline when none is waiting
//   every other query (MouseButtons, MouseX, KeyWaiting, LastScanCode, ...) + 0.01 ms,
//                   so that a loop that polls without waiting still reaches later events.
// An event at time t takes effect for every query made at a time >= t.
// When a program waits (IdleWait, GetKey) and the timeline has nothing more
// to give for longer than the idle limit, the run stops with ScriptStalled.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

struct ScriptTone {
    double startMs;
    uint16_t frequency;
    double lengthMs;  // from ToneOn to ToneOff
};

// How a scripted run ended.
enum ScriptEnd : int {
    ScriptEnded = 0,     // the program called EndProgram (see exitCode)
    ScriptReturned = 1,  // the program function returned
    ScriptStalled = 2,   // the program waited for input the timeline never gives
    ScriptTimedOut = 3,  // virtual time passed the limit
};

class Script {
  public:
    // ---- the machine before the run
    Script& NoMouse();                                                   // MouseReset answers false
    Script& StartTime(uint8_t hours, uint8_t minutes, uint8_t seconds);  // default 12:00:00
    Script& Today(uint8_t day, uint8_t month, uint16_t year);            // default 16/12/2026
    Script& Seed(uint32_t seed);                       // the random generator's seed (default 1)
    Script& Arguments(std::vector<std::string> args);  // ProgramArgument(1), (2), ...
    Script& FrameRate(double framesPerSecond);         // 0: PaceFrame takes no time
    Script& TimeLimitMs(double ms);                    // default 10 minutes of virtual time
    Script& IdleLimitMs(double ms);                    // default 60 seconds

    // ---- the timeline: each call adds an event at the current cursor time
    Script& At(double ms);                      // moves the cursor (absolute)
    Script& After(double ms);                   // moves the cursor (relative)
    Script& Mouse(uint16_t x, uint16_t y);      // the pointer moves (driver coordinates)
    Script& Buttons(uint16_t state);            // the button state becomes `state`
    Script& Click();                            // left down now, up 50 ms later; cursor +100 ms
    Script& RightClick();                       // likewise with the right button
    Script& Key(uint8_t character);             // a typed character (Esc 27, Enter 13, ...)
    Script& ExtendedKey(uint8_t scanCode);      // 0 then the scan code
    Script& Type(const std::string& text);      // one Key per character, 20 ms apart
    Script& TypeLine(const std::string& text);  // Type, then Enter; cursor +100 ms after
    Script& ScanCode(uint8_t code);             // only the keyboard's last scan code changes
    Script& EscDown();                          // scan code 1 (Esc held); no key in the buffer
    Script& EscUp();                            // scan code 129
    // The shift keys held from now on, as the BIOS's shift-state byte
    // (ShiftHeldLeft | CtrlHeld, ...); 0 lets them all go.
    Script& HoldShiftKeys(uint8_t state);

    // ---- running
    // Runs `program` on the scripted machine until it ends. May be called once.
    ScriptEnd Run(const std::function<void()>& program);

    // ---- what the machine showed, played and wrote
    int exitCode = -1;              // EndProgram's code; IoCheck's error number
    double nowMs = 0;               // virtual time at the end
    std::vector<ScriptTone> tones;  // every tone, in order
    std::string textOutput;         // WriteTextLine lines, each ended by '\n'; Bell adds '\a'
    std::string errorOutput;        // what the platform wrote to stderr (IoCheck's line, ...)
    uint64_t framesPaced = 0;       // PaceFrame calls
    bool graphicsMode = false;      // the mode at the end
    int mouseShown = 0;             // show count minus hide count at the end
    const uint8_t* Screen() const;  // page 0 as it is now (64000 bytes)
    void Dac(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) const;

    // Called at every PaceFrame with the frame number, so a test can look at
    // the screen while the program runs (or end it early by returning false).
    std::function<bool(uint64_t frame)> onFrame;

    // A hand that plays live instead of (or beside) the timeline, as a player
    // reacting to what the game shows: called at every PaceFrame (after
    // onFrame) and every IdleWait, before time moves on. It moves the pointer
    // and the buttons at once with PointerNow and ButtonsNow; returning false
    // ends the run (ScriptReturned).
    enum HandMoment : uint8_t { HandFrame, HandIdle };
    std::function<bool(HandMoment moment)> hand;
    void PointerNow(uint16_t x, uint16_t y);  // driver coordinates, held to 639 x 199
    void ButtonsNow(uint16_t state);
    void KeyNow(uint8_t character);  // a typed character, as Key gives it
    void ScanCodeNow(uint8_t code);  // only the keyboard's last scan code (ScanEsc: Esc held)
    uint16_t PointerX() const;       // where the pointer is now (the game may have moved it)

    Script();
    ~Script();
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    struct Machine;  // the scripted host's own
    Machine* machine;
};
