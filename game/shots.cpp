// Placeholder: replaced by the real routines.
#include "game/shots.h"
void MoveShots() {}
