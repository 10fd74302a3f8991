// The colour registers' contents that the VGA BIOS loads: the 256-colour
// table a program finds when it enters the graphics mode, and the text mode's
// sixteen colours. The PC core loads them for every host.
#pragma once

#include <cstdint>

struct DacColour {
    uint8_t red, green, blue;  // 6 bits each, 0 to 63
};

// Entry `index` of the graphics mode's start table: the 16 text colours, a
// ramp of 16 greys, nine rings of 24 hues (three intensities, each at three
// saturations), then 8 black.
DacColour StartColour(uint8_t index);

// Writes the whole start table into the colour registers (SetDacEntry).
void LoadStartColours();
// Writes the text mode's colours: its sixteen, the rest black.
void LoadTextColours();
