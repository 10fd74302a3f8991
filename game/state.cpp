// Placeholder: replaced by the real routines.
#include "game/state.h"
GameState game;
void ResetGameState() {}
int32_t SecondsOfDay() { return 0; }
