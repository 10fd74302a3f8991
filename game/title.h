// The title picture and its flames.
#pragma once

#include <cstdint>

void TitleScreen();
void FlameRect(int16_t left, int16_t right, int16_t top, int16_t bottom);
uint8_t FlameHeat(int16_t left, int16_t last, int16_t x);
