// Capsules: released by destroyed bricks, falling, caught by the paddle.
#pragma once

#include <cstdint>

void SpawnCapsule(uint8_t col, uint8_t row);
void MoveCapsules();
void DrawCapsules();  // every active capsule onto page 1, slots 1 to 10
