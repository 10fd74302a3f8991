// Placeholder: replaced by the real routines.
#include "game/title.h"
void TitleScreen() {}
void FlameRect(int16_t, int16_t, int16_t, int16_t) {}
uint8_t FlameHeat(int16_t, int16_t, int16_t) { return 0; }
