// The raw answers a machine gives a program: where the pointer is, which
// keys wait, the time, a frame's or an idle turn's passing, and what becomes
// of its text lines and of its end. platform.h is implemented once over them
// (operations.cpp). The live machine answers from the PC core and its host
// (live_answers.cpp); the run's owner puts others in their place
// (UseAnswers), and the core never asks whose they are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/keymap.h"

class Answers {
  public:
    virtual ~Answers() = default;

    virtual bool MouseReset() = 0;
    // What the program asked of the mouse driver (the core has done it).
    virtual void Sensitivity(uint16_t horizontal, uint16_t vertical) = 0;
    virtual void PointerPlaced(uint16_t x, uint16_t y) = 0;
    virtual uint16_t MouseX() = 0;
    virtual uint16_t MouseY() = 0;
    virtual uint16_t Buttons() = 0;

    virtual bool KeyWaiting() = 0;
    virtual uint8_t GetKey() = 0;
    virtual uint8_t ScanCode() = 0;
    virtual uint8_t ShiftState() = 0;

    virtual uint32_t SecondsOfDay() = 0;
    virtual uint32_t PackedDate() = 0;  // day | month << 5 | year << 9
    virtual uint32_t Seed() = 0;
    virtual std::string Argument(int index) = 0;

    // A random number was drawn; a frame's end counts them where that matters.
    virtual void RandomDrawn() {}
    // A frame ends.
    virtual void Frame() = 0;
    // One idle turn; gives the ms it lasted.
    virtual double Idle() = 0;
    virtual void Wait(uint16_t milliseconds) = 0;

    // Another program of the installation (platform.h's StartHelper, HelperEnded).
    virtual bool StartHelper(std::string_view program,
                             const std::vector<std::string>& arguments) = 0;
    virtual bool HelperEnded(std::string& output) = 0;

    // A line of text the program writes (WriteTextLine).
    virtual void TextLine(std::string_view text) = 0;
    // The program ends with `exitCode` (EndProgram, before anything is put
    // away); gives the code to end with.
    virtual uint16_t ProgramEnds(uint16_t exitCode) { return exitCode; }
    // What the host may tell of the run's end besides its exit code (a JSON
    // object, for a page); empty: nothing.
    virtual std::string EndTold(uint16_t) { return {}; }

    // A key pressed while the hand gives no answer (HandCounts is false): a
    // viewer's control. False when the key controls nothing here.
    virtual bool ViewerKey(KeyUsage, uint16_t) { return false; }
};

// The helper programs as the live machine runs them (helper_posix.cpp,
// helper_win32.cpp).
bool LaunchHelper(std::string_view program, const std::vector<std::string>& arguments);
bool HelperFinished(std::string& output);

// The live machine's answers.
Answers& LiveAnswers();
// The answers the program gets from now on (nullptr: the live ones), and
// whether the hand on the host counts meanwhile: the session a run begins
// puts its own in place (kept for a recording, or a recording's own), and
// a hand that gives no answer is only a viewer's.
void UseAnswers(Answers* answers, bool handCounts);
Answers& CurrentAnswers();
bool HandCounts();
