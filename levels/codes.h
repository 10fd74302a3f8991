// Level codes: four letters computed from the level number, and back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Odd, and its powers 1 to 999 are all different modulo 65536.
extern const uint16_t codeMultiplier;

std::string MakeLevelCode(uint16_t levelNumber);
// The level 1 to 999 whose code the text starts with, or 0.
uint16_t LevelFromCode(std::string_view text);
