// Placeholder: replaced by the real routines.
#include "game/startup.h"
void StartUp() {}
