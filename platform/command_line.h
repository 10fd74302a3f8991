// The machine's own command-line options (window size, full screen, aspect,
// frame rate, data, recording, help, version), taken out before the program
// sees the rest. Every host reads them; the browser page passes its address's
// options as such a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CommandLine {
    int scale = 0;  // window size in 320x240 (or 320x200) units; 0: the largest that fits
    bool fullscreen = false;
    bool aspect = true;  // show the 320x200 frame at 4:3, as a CRT did
    int rate = 70;       // frames per second of PaceFrame; 0: unpaced
    // Which of the four display settings above the command line gave: those
    // override the settings file for this run, and are kept in it.
    unsigned given = 0;
    std::string dataDir;  // --data: the shipped data to set the game directory up from
    std::string record;   // --record FILE: the game is recorded into FILE
    std::string replay;   // --replay FILE: a recorded game played back in the window
    // A recorded game given in memory instead of `replay`'s file, which then
    // only names it (the hall's worker, which opens no file).
    const uint8_t* givenGame = nullptr;
    size_t givenGameSize = 0;
    std::string timedemo;  // --timedemo FILE: played back without a window, unpaced
    std::string info;      // --info FILE: what a recording says of itself, printed
    // --from TIME (a replay starts at that time of play), --until TIME (a
    // timedemo stops there): seconds of play, -1 when not given.
    double fromSeconds = -1;
    double untilSeconds = -1;
    // The game keeps its last games as recordings (the settings file's
    // keep_games; no option sets it).
    bool keepGames = true;
    bool help = false;
    bool version = false;
    std::string error;  // a one-line complaint about a bad option; empty when all is well
    std::vector<std::string> rest;  // what is left for the program, in order
};

enum DisplayGiven : unsigned {
    GivenScale = 1,
    GivenFullscreen = 2,
    GivenAspect = 4,
    GivenRate = 8
};

constexpr int MaxScale = 16;
constexpr int MaxRate = 1000;

// Reads argv[1..argc-1]. Options may be written "--scale 3" or "--scale=3";
// "--" ends the options (what follows is kept even if it starts with '-').
CommandLine ParseCommandLine(int argc, const char* const* argv);

// A time of play as the viewer writes it: seconds ("75", "12.5") or
// minutes and seconds ("1:15"). False for anything else.
bool ReadPlayTime(std::string_view text, double& seconds);

// The text of --help.
std::string UsageText(const char* programName);
