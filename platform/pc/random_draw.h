// A random number below n from the generator's next draws, the same on every
// build and machine (the library's own distributions may differ between
// versions), so a recorded game goes the same wherever it is played back.
#pragma once

#include <cstdint>
#include <random>

inline uint16_t DrawBelow(std::mt19937& generator, uint16_t n) {
    const uint32_t limit = UINT32_MAX - UINT32_MAX % n;
    uint32_t draw = 0;
    do draw = static_cast<uint32_t>(generator());
    while (draw >= limit);
    return static_cast<uint16_t>(draw % n);
}
