// Placeholder: replaced by the real routines.
#include "game/console.h"
void PauseConsole() {}
