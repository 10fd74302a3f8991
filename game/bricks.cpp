// Placeholder: replaced by the real routines.
#include "game/bricks.h"
void DrawCell(uint8_t, uint8_t) {}
void HitCell(uint8_t, uint8_t) {}
uint8_t CellKindAt(int32_t, int32_t) { return 0; }
