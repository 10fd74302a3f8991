// What a host gives the PC core: its clock, its screen (a window, a canvas or
// none), its event source and its speaker. The core keeps the machine's state
// and rules (pc.h); a host only carries things in and out. The desktop
// (sdl/), the browser (web/), the scripted machine (script/: the tests', the
// computer player's and the hall verifier's) and
// the timedemo's machine without a window (record/) are the hosts.
#pragma once

#include <cstdint>
#include <string_view>

struct Pc;

class Host {
  public:
    virtual ~Host() = default;

    // The host's steady clock, in ms (a virtual one on the scripted machine).
    virtual double NowMs() = 0;

    // Graphics mode: the window or canvas appears; text mode: it goes.
    virtual void OpenScreen() = 0;
    virtual void CloseScreen() = 0;
    // Puts page 0 on the screen through the colour registers, with the
    // pointer's arrow at (column, row) when column >= 0. Only ShowPage calls it.
    virtual void Show(const Pc& pc, int pointerColumn, int pointerRow) = 0;
    // Whether Show puts the picture anywhere: a host with no screen (the
    // scripted machine, the timedemo's) is spared looking for a change.
    virtual bool ShowsPictures() { return true; }
    // A display refresh, in ms: how often a picture can be seen to change.
    virtual double RefreshPeriodMs() { return 1000.0 / 60; }

    // Handles the events that came in; what a hand did reaches the core
    // through the Hand... routines of pc.h.
    virtual void TakeEvents() = 0;
    // Sleeps until input comes or `ms` pass, then takes the events.
    virtual void WaitForInput(double ms) = 0;
    // Sleeps `ms`, then takes the events; a long sleep takes them on the way,
    // so a window stays alive.
    virtual void Sleep(double ms) = 0;

    // The program resets the mouse: whether there is one.
    virtual bool MousePresent() = 0;

    // The speaker: a tone of `frequency` Hz starts; the tone stops, `lengthMs`
    // after it started. The sound device is opened at the first tone.
    virtual void ToneStarted(uint16_t frequency) = 0;
    virtual void ToneStopped(double lengthMs) = 0;

    // The local clock and calendar: seconds of the day; day | month << 5 |
    // year << 9. Unless a host has its own, the computer's (local_clock.cpp).
    virtual uint32_t SecondsOfDay();
    virtual uint32_t PackedDate();
    // A seed for the random numbers that differs at every start.
    virtual uint32_t FreshSeed();

    // One line on the text screen (the program writes them only in text mode).
    virtual void TextLine(std::string_view line) = 0;

    // What a viewer of a recorded game is told of where it is (a window's title).
    virtual void Caption(std::string_view) {}
    // A viewer's seek back to `seconds` of play, on a host whose program
    // cannot be run again from its start in place (the browser's, which does
    // not unwind): the host starts the watched game again there by its own means.
    virtual void RunAgainFrom(double /*seconds*/) {}

    // A frame was paced (the scripted machine's look at the screen, the
    // browser's count of passes).
    virtual void FrameEnded() {}

    // The program ends with `exitCode`, its recording written: a host throws
    // RunEnded back to the run's owner, or (one whose build does not unwind)
    // puts everything away and ends the process itself.
    [[noreturn]] virtual void End(uint16_t exitCode) = 0;
};

// What unwinds a program to the run's owner (RunProgram).
struct RunEnded {
    uint16_t exitCode;
};

// The host the core runs on: the host library's own unless one is set (a
// recorded game shown without a screen, the viewer's seek).
Host& TheHost();
void SetHost(Host* host);
