// The pixel a real coordinate falls on: truncated toward zero, as every
// position of play becomes a pixel.
#pragma once

#include <cstdint>

// A real far off the page (a ball at an absurd speed) is held at +-30000 and
// a NaN reads as 0, so the conversion to an integer is always defined; both
// lie far outside the page, where nothing is drawn and no cell is found.
inline int16_t PixelOf(double value) {
    if (!(value == value)) return 0;
    if (value > 30000.0) return 30000;
    if (value < -30000.0) return -30000;
    return static_cast<int16_t>(value);
}
