// Placeholder: replaced by the real routines.
#include "game/game.h"
#include "platform/platform.h"
bool PlayPass() { return false; }
void RunGame() { EndProgram(0); }
