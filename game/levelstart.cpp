// Placeholder: replaced by the real routines.
#include "game/levelstart.h"
void LoadNextLevel() {}
