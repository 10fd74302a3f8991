// The browser machine's state, shared by its files: page 0 and the colour
// table, the pointer and its capture, the key buffer, the frame pacing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/keybuffer.h"
#include "platform/sdl/pointer.h"
#include "platform/sdl/presses.h"

struct WebMachine {
    std::string programName = "zelvanor";
    std::vector<std::string> arguments;  // what the page passed, for ProgramArgument
    int rate = 70;                       // frames per second of PaceFrame

    bool graphics = false;                // SetGraphicsMode was called
    std::array<uint8_t, 64000> screen{};  // page 0
    std::array<uint8_t, 768> dac{};       // 6-bit components, as the registers hold them
    std::array<uint32_t, 256> lookup{};   // the same as canvas pixels (RGBA in memory order)
    std::array<uint32_t, 64000> picture{};

    // What the canvas shows now, so an unchanged picture is not sent again.
    std::array<uint8_t, 64000> shownScreen{};
    std::array<uint32_t, 256> shownLookup{};
    int shownPointer = -1;  // column + 320 * row, -1 when hidden
    bool canvasStale = true;
    double lastPresent = 0;

    double nextFrame = 0;  // ms, the deadline of the next PaceFrame
    bool framePaced = false;
    double lastYield = 0;  // when the program last gave the browser a turn

    PointerMotion pointer;
    int pointerShows = 0;
    ButtonPresses buttons;

    KeyBuffer keys;
    ScanCodes scanCodes;
};

WebMachine& TheMachine();
double NowMs();

// Draws page 0 on the canvas now, unless the canvas already shows exactly that.
void PresentNow();
void PresentIfDue(double periodMs);
// Gives the browser a turn (events, drawing, sound) when the program has not
// slept for a while, so a loop that only polls never freezes the tab.
void YieldIfBusy();
// Sleeps `milliseconds` in the browser's event loop (ASYNCIFY).
void SleepMs(double milliseconds);

// The input handlers' registration (input.cpp), called at the start.
void InstallInputHandlers();

// The speaker's end (speaker.cpp).
void CloseSpeaker();
