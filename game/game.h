// The game's top: start-up, the passes of play, the end.
#pragma once

#include "platform/platform.h"
#include "platform/run.h"

// One pass of play; false once Esc ends the loop.
bool PlayPass();
// The whole game, from the start-up to the score table (does not return);
// it tells the platform its rules and how to read its summary.
[[noreturn]] void RunGame();
// The game as a run's owner runs it: its body, its summary, its reset.
const Program& GameProgram();

// Where the game stands, for a recorded game's checks along the way and at its end.
ProgramSummary GameSummary();
