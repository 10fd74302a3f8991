// The VGA BIOS's colour tables, computed by the rule the BIOS's own table follows.
#include "platform/pc/colours.h"

#include "platform/platform.h"

namespace {

constexpr DacColour textColours[16] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                       {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                       {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                       {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

constexpr uint8_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// The five component levels of each ring, from its floor to its peak: high,
// medium and low intensity (peaks 63, 28, 16), each at high, medium and low
// saturation (the floor rising toward the peak).
constexpr uint8_t ringLevels[9][5] = {
    {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
};

constexpr int FirstRing = 32;
constexpr int RingSize = 24;
constexpr int RingCount = 9;

// Hue `step` (0 to 23) of a ring: from blue round through magenta, red,
// yellow, green and cyan back toward blue, one component moving a level at
// a time while the others stay at the floor or the peak.
DacColour RingColour(const uint8_t (&level)[5], int step) {
    int side = step / 4, at = step % 4;
    int rising = level[at], falling = level[4 - at];
    uint8_t floor = level[0], peak = level[4];
    switch (side) {
        case 0:  // blue, red rising
            return {uint8_t(rising), floor, peak};
        case 1:  // magenta, blue falling
            return {peak, floor, uint8_t(falling)};
        case 2:  // red, green rising
            return {peak, uint8_t(rising), floor};
        case 3:  // yellow, red falling
            return {uint8_t(falling), peak, floor};
        case 4:  // green, blue rising
            return {floor, peak, uint8_t(rising)};
        default:  // cyan, green falling
            return {floor, uint8_t(falling), peak};
    }
}

}  // namespace

DacColour StartColour(uint8_t index) {
    if (index < 16) return textColours[index];
    if (index < FirstRing) return {greys[index - 16], greys[index - 16], greys[index - 16]};
    int ring = (index - FirstRing) / RingSize;
    if (ring >= RingCount) return {0, 0, 0};
    return RingColour(ringLevels[ring], (index - FirstRing) % RingSize);
}

void LoadStartColours() {
    for (int i = 0; i < 256; ++i) {
        DacColour c = StartColour(static_cast<uint8_t>(i));
        SetDacEntry(static_cast<uint8_t>(i), c.red, c.green, c.blue);
    }
}

void LoadTextColours() {
    for (int i = 0; i < 256; ++i) {
        DacColour c = i < 16 ? textColours[i] : DacColour{0, 0, 0};
        SetDacEntry(static_cast<uint8_t>(i), c.red, c.green, c.blue);
    }
}
