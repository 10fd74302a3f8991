// The desktop host's state, shared by its files: the window and its
// presenter, the options, the event pump's timing. The machine itself (page
// 0, the colour registers, the pointer, the keys) is the PC core's (pc/).
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/command_line.h"
#include "platform/pc/keymap.h"
#include "platform/sdl/presenter.h"

struct Pc;

struct SdlMachine {
    CommandLine options;
    std::string programName = "zelvanor";

    bool videoReady = false;  // SDL's video part is initialised
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;  // none where the processor draws the window's pixels
    std::unique_ptr<Presenter> presenter;
    bool fullscreen = false;
    bool screenshotAsked = false;        // F12: taken at the next showing
    std::array<uint32_t, 256> lookup{};  // the colour registers, expanded for the presenter

    double lastPumpMs = -1e9;  // when the window system was last read (NowMs)
};

SdlMachine& TheSdlMachine();

// Milliseconds on the desktop's steady clock.
double NowMs();

// A relative --record, --replay or --timedemo file is made absolute before
// the program moves into its game directory.
void AbsoluteRecordingPath(CommandLine& options);

// ---- the window (video.cpp)
// Initialises SDL's video part (once); with no display, ends the program
// with a one-line message and exit code 1.
void EnsureVideo();
void OpenWindow();
void CloseWindow();
// Puts page 0 on the window, with the arrow at (column, row) when column >= 0.
void ShowOnWindow(const Pc& pc, int pointerColumn, int pointerRow);
// The display's refresh period in ms (about 16.7 on a 60 Hz screen).
double RefreshPeriodMs();
// Alt+Enter and F12.
void ToggleFullscreen();
void AskScreenshot();

// ---- the events (events.cpp)
// Handles every pending window, mouse and keyboard event; closing the window
// ends the program.
void PumpEvents();
// Waits for an event or `timeoutMs`, then handles what arrived.
void WaitForEvents(int timeoutMs);
// Sleeps `ms`, handling events every few ms so the window stays responsive.
void SleepWithEvents(double ms);
// The event handlers of the mouse and the keyboard (mouse.cpp, keyboard.cpp).
void HandleMouseEvent(const SDL_Event& event);
void HandleKeyEvent(const SDL_Event& event);
void ReleaseInputOnFocusLoss();
void CaptureInputOnFocus();
// SDL's scancodes are the USB numbers of the keys' places: the core's KeyUsage.
KeyUsage UsageFromScancode(SDL_Scancode scancode);
// SDL's modifier bits as the core's KeyModifier bits.
uint16_t ModifiersFromSdl(uint16_t sdlModifiers);

// ---- the speaker on the sound card (speaker.cpp): opened at the first tone,
// closed before SDL_Quit.
void StartTone(uint16_t frequency);
void StopTone(double lengthMs);
void CloseSpeaker();
