// Placeholder: replaced by the real routines.
#include "game/balls.h"
AngleTableType AngleTable;
void BuildAngleTable() {}
void MoveBall(uint8_t) {}
void DrawBall(int16_t, int16_t, uint8_t) {}
void AddBall() {}
