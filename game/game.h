// The game's top: start-up, the passes of play, the end.
#pragma once

#include "platform/platform.h"

// One pass of play; false once Esc ends the loop.
bool PlayPass();
// The whole game, from the start-up to the score table (does not return);
// it tells the platform its rules and how to read its summary.
[[noreturn]] void RunGame();

// Where the game stands, for a recorded game's checks along the way and at its end.
ProgramSummary GameSummary();
