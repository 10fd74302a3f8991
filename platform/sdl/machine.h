// The real machine's state, shared by its files: the window and its
// presenter, the colour table, the pointer, the key buffer, the options.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/keybuffer.h"
#include "platform/sdl/options.h"
#include "platform/sdl/pointer.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/presses.h"

using Clock = std::chrono::steady_clock;

struct Machine {
    DisplayOptions options;
    std::string programName = "zelvanor";

    bool videoReady = false;  // SDL's video part is initialised
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;  // none where the processor draws the window's pixels
    std::unique_ptr<Presenter> presenter;
    bool fullscreen = false;
    bool screenshotAsked = false;  // F12: taken at the next showing

    std::array<uint8_t, 64000> screen{};  // page 0
    std::array<uint8_t, 768> dac{};       // 6-bit components, as the registers hold them
    std::array<uint32_t, 256> lookup{};   // the same, expanded for the presenter

    // What the window shows now, so that an unchanged picture is not sent
    // again: a program waiting for a click costs next to nothing.
    std::array<uint8_t, 64000> shownScreen{};
    std::array<uint32_t, 256> shownLookup{};
    int shownPointer = -1;    // column + 320 * row, -1 when hidden
    bool windowStale = true;  // new, exposed, resized: must be drawn again

    Clock::time_point lastPresent{};
    Clock::time_point nextFrame{};
    bool framePaced = false;   // nextFrame holds a deadline
    double lastPumpMs = -1e9;  // when the window system was last read (NowMs)

    PointerMotion pointer;
    int pointerShows = 0;  // shows minus hides since the reset: visible when > 0
    ButtonPresses buttons;

    KeyBuffer keys;
    // The text that follows the last key press is that key's, and the BIOS gave
    // the key otherwise (Alt+A is 0 and a scan code, not "a"): it is dropped.
    bool dropText = false;
    ScanCodes scanCodes;
};

Machine& TheMachine();

// Begins the recording or the replay the command line asks for (system.cpp);
// a recording that cannot be read ends the program with one line and exit code 1.
void StartRecordedGame();
// A relative --record, --replay or --timedemo file is made absolute before
// the program moves into its game directory.
void AbsoluteRecordingPath(DisplayOptions& options);

// Milliseconds on the machine's steady clock, for the presses.
double NowMs();

// Initialises SDL's video part (once); with no display, ends the program
// with a one-line message and exit code 1.
void EnsureVideo();
// Handles every pending window, mouse and keyboard event; closing the window
// ends the program.
void PumpEvents();
// The reads' pump: handles the events at most once a millisecond, and keeps
// the window up to date for polling loops that never pace.
void PollEvents();
// Esc, or a controller's Start, during a replay: the viewer stops it, a normal end.
[[noreturn]] void StopReplayByHand();
// Waits for an event or `timeoutMs`, then handles what arrived.
void WaitForEvents(int timeoutMs);
// Shows page 0 now (when there is a window), unless the window already shows
// exactly that.
void PresentNow();
// Shows page 0 when at least `periodMs` passed since the last showing.
void PresentIfDue(double periodMs);

// The display's refresh period in ms (about 16.7 on a 60 Hz screen).
double RefreshPeriodMs();

// The event handlers of the mouse and the keyboard (mouse.cpp, keyboard.cpp).
void HandleMouseEvent(const SDL_Event& event);
void HandleKeyEvent(const SDL_Event& event);
void ReleaseInputOnFocusLoss();
void CaptureInputOnFocus();

// Alt+Enter and F12 (video.cpp).
void ToggleFullscreen();
void AskScreenshot();

// Opens the sound card when the window opens, so the first beep of play does
// not wait for it; closes it before SDL_Quit (speaker.cpp).
void PrepareSpeaker();
void CloseSpeaker();
