// The game's top: start-up, the passes of play, the end.
#pragma once

// One pass of play; false once Esc ends the loop.
bool PlayPass();
// The whole game, from the start-up to the score table (does not return).
[[noreturn]] void RunGame();
