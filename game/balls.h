// Balls: their motion, their bounces off bricks, walls and the paddle, and the extra ball.
#pragma once

#include <cstdint>

#include "game/angle_table.h"

// cos and sin of the 256 directions (256ths of a turn), filled at start-up.
extern AngleTableType AngleTable;

void BuildAngleTable();
void MoveBall(uint8_t slot);  // the caller has set game.currentBall to slot
void DrawBall(int16_t x, int16_t y, uint8_t kind);
void AddBall();
