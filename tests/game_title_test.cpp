// The title's flames: the neighbour rule, the seeded bottom row, and the click
// that ends the title.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/pages.h"
#include "game/title.h"
#include "platform/script/script.h"
#include "tests/support/support.h"

namespace {

// A one-column window: column 10, rows 51 to 52 changed, with its neighbours
// set by hand. The value computed for row 51 lands in row 50.
TEST(FlameRule, NeighbourSumAgainstFourTimesTheValue) {
    struct Case {
        uint8_t north, south, west, east, value, expected;
    };
    const Case cases[] = {
        {10, 10, 10, 10, 10, 8},  // 40 is not greater than 40
        {10, 10, 10, 10, 9, 10},  // 40 is greater than 36
        {0, 0, 0, 0, 0, 0},       // nothing to take 2 from
        {0, 0, 1, 0, 0, 1},
        {0, 0, 0, 0, 1, 1},
        {200, 0, 0, 0, 0, 1},            // -56 as unsigned is the greater
        {0, 0, 0, 255, 255, 0},          // -1 is the greater: 255 + 1 wraps
        {100, 100, 100, 100, 200, 198},  // 400 < 800: the value counts unsigned
        {127, 127, 127, 127, 126, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.value));
        Script s;
        uint8_t result = 0;
        s.Run([&] {
            OpenVideo();
            ClearPage(0);
            PutPixel(0, 10, 50, c.north);
            PutPixel(0, 10, 52, c.south);
            PutPixel(0, 9, 51, c.west);
            PutPixel(0, 11, 51, c.east);
            PutPixel(0, 10, 51, c.value);
            FlameRect(9, 11, 50, 51);
            result = GetPixel(0, 10, 50);
        });
        EXPECT_EQ(result, c.expected);
    }
}

TEST(FlameRule, WorksInPlaceFromTheTopDown) {
    // Row 52 sees the new value of row 51 as its northern neighbour, so the
    // heat of the west pixel at row 51 rises through both rows in one pass.
    Script s;
    uint8_t rows[3] = {};
    uint8_t untouched[3] = {};
    s.Run([&] {
        OpenVideo();
        ClearPage(0);
        PutPixel(0, 9, 51, 1);
        FlameRect(9, 11, 50, 52);
        for (int i = 0; i < 3; ++i) rows[i] = GetPixel(0, 10, int16_t(50 + i));
        untouched[0] = GetPixel(0, 9, 51);   // the left column is only read
        untouched[1] = GetPixel(0, 11, 52);  // the right column too
        untouched[2] = GetPixel(0, 10, 53);  // and the row below
    });
    EXPECT_EQ(rows[0], 1);
    EXPECT_EQ(rows[1], 1);
    EXPECT_EQ(untouched[0], 1);
    EXPECT_EQ(untouched[1], 0);
    EXPECT_EQ(untouched[2], 0);
}

TEST(FlameHeat, FirstWindowFromItsSidesToItsMiddle) {
    struct Case {
        int16_t column;
        int low, high;
    };
    const Case cases[] = {{10, 12, 16}, {26, 80, 84}, {44, 3, 7}, {27, 76, 80}};
    Script s;
    s.Run([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.column);
            int lowest = 255, highest = 0;
            for (int i = 0; i < 400; ++i) {
                int heat = FlameHeat(9, 44, c.column);
                lowest = std::min(lowest, heat);
                highest = std::max(highest, heat);
            }
            EXPECT_EQ(lowest, c.low);
            EXPECT_EQ(highest, c.high);
        }
    });
}

TEST(FlameRule, APassSeedsTheBottomRowOfTheWindow) {
    Script s;
    std::vector<uint8_t> bottom;
    uint8_t below = 1, leftEdge = 1, rightEdge = 1;
    s.Run([&] {
        OpenVideo();
        ClearPage(0);
        FlameRect(9, 45, 50, 92);
        for (int x = 10; x <= 44; ++x) bottom.push_back(GetPixel(0, int16_t(x), 92));
        below = GetPixel(0, 26, 93);
        leftEdge = GetPixel(0, 9, 92);
        rightEdge = GetPixel(0, 45, 92);
    });
    ASSERT_EQ(bottom.size(), 35u);
    EXPECT_GE(bottom[0], 12);
    EXPECT_LE(bottom[0], 16);
    EXPECT_GE(bottom[16], 80);
    EXPECT_LE(bottom[16], 84);
    EXPECT_GE(bottom[34], 3);
    EXPECT_LE(bottom[34], 7);
    EXPECT_EQ(below, 0);
    EXPECT_EQ(leftEdge, 0);
    EXPECT_EQ(rightEdge, 0);
}

TEST(TitleScreen, ShowsThePictureWithFlamesUntilALeftClick) {
    TempDir dir;
    std::vector<uint8_t> pixels(PageSize, 200), colours(768);
    for (int i = 0; i < 256; ++i) colours[3 * i] = uint8_t(i);
    colours[3 * 255] = 77;  // entry 255 is not loaded
    WritePcx("tamizo.pcx", pixels.data(), colours.data());

    Script s;
    s.At(1000).Click();
    std::vector<uint8_t> firstFrame;
    s.onFrame = [&](uint64_t frame) {
        if (frame == 1) firstFrame.assign(PageMemory(0), PageMemory(0) + PageSize);
        return true;
    };
    ScriptEnd end = s.Run([] {
        OpenVideo();
        TitleScreen();
    });
    EXPECT_EQ(end, ScriptReturned);
    // Paced: about one pass per frame for the second the title showed.
    EXPECT_GE(s.framesPaced, 60u);
    EXPECT_LE(s.framesPaced, 80u);
    ASSERT_EQ(firstFrame.size(), size_t(PageSize));
    EXPECT_EQ(firstFrame[0], 200);                     // the picture outside the windows
    EXPECT_EQ(firstFrame[26 + 320 * 92] / 4, 80 / 4);  // a fresh seed in the window
    for (int i = 0; i < PageSize; ++i) ASSERT_EQ(s.Screen()[i], 0) << i;  // cleared at the end
    uint8_t r, g, b;
    s.Dac(254, r, g, b);
    EXPECT_EQ(r, 254 >> 2);
    s.Dac(255, r, g, b);
    EXPECT_EQ(r, 0);
}

TEST(TitleScreen, OnlyTheLeftButtonAloneEndsIt) {
    for (uint16_t state : {ButtonsRight, uint16_t(ButtonsLeft | ButtonsRight), uint16_t(4)}) {
        SCOPED_TRACE(state);
        Script s;
        s.At(0).Buttons(state);
        s.onFrame = [](uint64_t frame) { return frame < 200; };
        bool ended = false;
        s.Run([&] {
            OpenVideo();
            TitleScreen();
            ended = true;
        });
        EXPECT_FALSE(ended);
        EXPECT_EQ(s.framesPaced, 200u);
    }
}

TEST(TitleScreen, ALeftButtonHeldFromTheStartEndsItAfterOnePassOnceLetGo) {
    Script s;
    s.At(0).Buttons(ButtonsLeft).At(500).Buttons(ButtonsNone);
    ScriptEnd end = s.Run([] {
        OpenVideo();
        TitleScreen();
    });
    EXPECT_EQ(end, ScriptReturned);
    EXPECT_EQ(s.framesPaced, 1u);
    EXPECT_GE(s.nowMs, 500);
}

}  // namespace
