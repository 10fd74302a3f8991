// The run of one program (the game, the editor) on the host it is built
// into: the one owner of a run, which every program's main calls.
#pragma once

#include "platform/command_line.h"
#include "platform/platform.h"

struct Program {
    const char* name;  // "zelvanor", "zelvanor-editor": a recording names its program
    void (*body)();
    // How to read where the program stands (its score), for a recorded
    // game's end; nullptr for a program with none.
    ProgramSummary (*summary)() = nullptr;
    // Puts the program's state as it is before its first run, so that a
    // replay can be run again from its start (a viewer's seek back); nullptr
    // for a program that cannot (its replay seeks forward only).
    void (*reset)() = nullptr;
};

// Reads the command line, lets the host set itself up, begins the session
// it asks for (a game recorded, kept or played back, or none) and runs the
// program. The program's end (EndProgram, a closed window, a stopped
// replay) unwinds its stack back here; the host is then put away and the
// exit code returned, for main to return.
int RunProgram(int argc, char** argv, const Program& program);
// The same for a command line already read (the hall's worker gives its
// recorded game in memory).
int RunProgram(CommandLine options, const Program& program);
