// Placeholder: replaced by the real routines.
#include "game/intro.h"
void PlayIntro() {}
