// The colour table the graphics mode starts with (the VGA BIOS's), and the
// text mode's, on the scripted machine.
#include <gtest/gtest.h>

#include "platform/pc/colours.h"
#include "platform/platform.h"
#include "platform/script/script.h"

namespace {

// Entries of the VGA BIOS's table as its 8-bit form is widely listed (each
// component times 4), one or more from every part of the table.
TEST(StartColours, MatchTheBiosTable) {
    struct Case {
        uint8_t index;
        uint32_t rgb;  // 0xRRGGBB, components times 4
    };
    const Case cases[] = {
        {0, 0x000000},   {1, 0x0000A8},   {6, 0xA85400},   {7, 0xA8A8A8},   {8, 0x545454},
        {15, 0xFCFCFC},  {16, 0x000000},  {17, 0x141414},  {22, 0x505050},  {24, 0x707070},
        {28, 0xB4B4B4},  {31, 0xFCFCFC},  {32, 0x0000FC},  {33, 0x4000FC},  {36, 0xFC00FC},
        {38, 0xFC007C},  {40, 0xFC0000},  {44, 0xFCFC00},  {46, 0x7CFC00},  {48, 0x00FC00},
        {52, 0x00FCFC},  {55, 0x0040FC},  {56, 0x7C7CFC},  {57, 0x9C7CFC},  {79, 0x7C9CFC},
        {80, 0xB4B4FC},  {82, 0xD8B4FC},  {103, 0xB4C4FC}, {104, 0x000070}, {105, 0x1C0070},
        {128, 0x383870}, {130, 0x543870}, {152, 0x505070}, {156, 0x705070}, {176, 0x000040},
        {177, 0x100040}, {200, 0x202040}, {224, 0x2C2C40}, {225, 0x302C40}, {227, 0x3C2C40},
        {247, 0x2C3040}, {248, 0x000000}, {255, 0x000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.index));
        DacColour colour = StartColour(c.index);
        uint32_t rgb = uint32_t(colour.red * 4) << 16 | uint32_t(colour.green * 4) << 8 |
                       uint32_t(colour.blue * 4);
        EXPECT_EQ(rgb, c.rgb) << std::hex << rgb;
    }
}

TEST(StartColours, EveryRingWalksTheHuesAtItsLevels) {
    // Each ring of 24 has its floor and peak; at every step one component
    // moves a level while the others sit at the floor or the peak, and the
    // walk closes on itself.
    for (int ring = 0; ring < 9; ++ring) {
        SCOPED_TRACE(ring);
        DacColour first = StartColour(uint8_t(32 + 24 * ring));
        uint8_t floor = first.red, peak = first.blue;
        EXPECT_EQ(first.green, floor);
        EXPECT_LT(floor, peak);
        for (int step = 0; step < 24; ++step) {
            DacColour a = StartColour(uint8_t(32 + 24 * ring + step));
            DacColour b = StartColour(uint8_t(32 + 24 * ring + (step + 1) % 24));
            int changed = (a.red != b.red) + (a.green != b.green) + (a.blue != b.blue);
            EXPECT_EQ(changed, 1) << step;
            int atEdge = 0;
            for (uint8_t component : {a.red, a.green, a.blue})
                atEdge += component == floor || component == peak;
            EXPECT_GE(atEdge, 2) << step;
        }
    }
}

TEST(StartColours, TheGraphicsModeStartsWithThemAndTheTextModeHasItsOwn) {
    Script script;
    uint8_t r = 0, g = 0, b = 0;
    script.Run([&] {
        SetGraphicsMode();
        // Colour 38, every text's colour, is readable before any picture.
        GetDacEntry(38, r, g, b);
        EXPECT_EQ(r, 63);
        EXPECT_EQ(g, 0);
        EXPECT_EQ(b, 31);
        for (int i = 0; i < 256; ++i) {
            DacColour expected = StartColour(uint8_t(i));
            GetDacEntry(uint8_t(i), r, g, b);
            EXPECT_EQ(r, expected.red) << i;
            EXPECT_EQ(g, expected.green) << i;
            EXPECT_EQ(b, expected.blue) << i;
        }
        SetTextMode();
    });
    script.Dac(9, r, g, b);
    EXPECT_EQ(r, 21);
    EXPECT_EQ(b, 63);
    script.Dac(38, r, g, b);
    EXPECT_EQ(r + g + b, 0);
}

}  // namespace
