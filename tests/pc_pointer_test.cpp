// The mouse driver's pointer: how far the host mouse moves it at a given
// sensitivity, slow motion kept in fractions, and the space's edges.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/pc/pointer.h"

namespace {

TEST(SdlPointer, SweepAcrossThePictureBySensitivity) {
    struct Case {
        uint16_t sensitivityX, sensitivityY;
        int pictureWidth;
        int pictureHeight;
        double columns;  // pointer units moved by a sweep across the picture
        double rows;     // by a sweep down it
    };
    const Case cases[] = {
        {25, 25, 1280, 960, 320, 200},  // the game's default: the hand crosses the screen once
        {25, 25, 640, 400, 320, 200},   // the same on a smaller window
        {50, 50, 1280, 960, 640, 400},  // the driver's normal speed: twice as far (y stops at 199)
        {20, 20, 1280, 960, 256, 160},  // the editor's setting
        {1, 1, 1280, 960, 12.8, 8},     // the slowest speed
        {0, 0, 1280, 960, 12.8, 8},     // an answer that is no number: slowest, never frozen
        {50, 25, 1280, 960, 640, 200},  // each direction at its own speed
        {25, 50, 1280, 960, 320, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sensitivityX) + " across, " + std::to_string(c.sensitivityY) +
                     " down");
        PointerMotion p;
        p.sensitivityX = c.sensitivityX;
        p.sensitivityY = c.sensitivityY;
        SetPointer(p, 0, 0);
        MovePointer(p, c.pictureWidth / 2.0, 0, c.pictureWidth, c.pictureHeight);
        EXPECT_NEAR(p.x, c.columns / 2, 0.01);
        SetPointer(p, 0, 0);
        MovePointer(p, 0, c.pictureHeight / 4.0, c.pictureWidth, c.pictureHeight);
        EXPECT_NEAR(p.y, c.rows / 4, 0.01);
    }
}

TEST(SdlPointer, ShownArrowFollowsTheHandWhateverTheSensitivity) {
    // The editor's setting of 20 would make a designer sweep the mouse two and
    // a half times across the window to cross the screen; the shown arrow
    // moves as far as the hand does instead.
    for (uint16_t sensitivity : {uint16_t(20), uint16_t(50)}) {
        SCOPED_TRACE(sensitivity);
        PointerMotion p;
        p.sensitivityX = p.sensitivityY = sensitivity;
        SetPointer(p, 0, 0);
        MoveShownPointer(p, 640, 240, 1280, 960);  // half across, a quarter down
        EXPECT_EQ(PointerX(p) / 2, 160);           // the screen column the editor reads
        EXPECT_EQ(PointerY(p), 50);
    }
    PointerMotion p;
    MoveShownPointer(p, 5000, 5000, 1280, 960);
    EXPECT_EQ(PointerX(p), 639);
    EXPECT_EQ(PointerY(p), 199);
    MoveShownPointer(p, -5, -5, 0, 0);  // a window of no size moves nothing
    EXPECT_EQ(PointerX(p), 639);
}

TEST(SdlPointer, PlacedPointerIsWhereTheHandIs) {
    // A page without pointer capture: the hand's place over the picture is the
    // pointer's, whatever the sensitivity and wherever the pointer was.
    struct Case {
        double across, down;
        bool shown;
        uint16_t x, y;
    };
    const Case cases[] = {
        {0.5, 0.5, false, 160, 100},  // the game reads x as a screen column
        {0.5, 0.5, true, 320, 100},   // the editor's arrow: 640 units across
        {0, 0, false, 0, 0},
        {0.9999, 0.9999, false, 319, 199},
        {1, 1, false, 319, 199},  // the far edges stay on the screen
        {1, 1, true, 639, 199},
        {-0.2, -3, false, 0, 0},  // the hand outside the picture: its edge
        {7, 0.25, true, 639, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.across << "," << c.down << " shown " << c.shown);
        PointerMotion p;
        p.sensitivityX = p.sensitivityY = 5;
        SetPointer(p, 600, 150);
        PlacePointer(p, c.across, c.down, c.shown);
        EXPECT_EQ(PointerX(p), c.x);
        EXPECT_EQ(PointerY(p), c.y);
    }
    PointerMotion p;
    SetPointer(p, 17, 23);
    PlacePointer(p, std::numeric_limits<double>::quiet_NaN(), 0.5,
                 false);  // a picture of no size moves nothing
    EXPECT_EQ(PointerX(p), 17);
    EXPECT_EQ(PointerY(p), 23);
}

TEST(SdlPointer, SlowMotionAddsUp) {
    PointerMotion p;
    p.sensitivityX = p.sensitivityY = 25;
    SetPointer(p, 100, 100);
    // At scale 4, one host pixel is a quarter of a column: four of them make one.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(PointerX(p), 100);
        MovePointer(p, 1, 0, 1280, 960);
    }
    EXPECT_EQ(PointerX(p), 101);
    for (int i = 0; i < 8; ++i) MovePointer(p, -1, 0, 1280, 960);
    EXPECT_EQ(PointerX(p), 99);
    // At scale 3, three pixels of a third each make one whole column.
    for (int i = 0; i < 3; ++i) MovePointer(p, 1, 0, 960, 720);
    EXPECT_EQ(PointerX(p), 100);
}

TEST(SdlPointer, StaysInTheDriverSpace) {
    PointerMotion p;
    MovePointer(p, 100000, 100000, 320, 200);
    EXPECT_EQ(PointerX(p), 639);
    EXPECT_EQ(PointerY(p), 199);
    MovePointer(p, -100000, -100000, 320, 200);
    EXPECT_EQ(PointerX(p), 0);
    EXPECT_EQ(PointerY(p), 0);
    SetPointer(p, 65535, 65535);
    EXPECT_EQ(PointerX(p), 639);
    EXPECT_EQ(PointerY(p), 199);
    MovePointer(p, -5, -5, 0, 0);  // a window of no size moves nothing
    EXPECT_EQ(PointerX(p), 639);
}

TEST(SdlPointer, ArrowIsCutAtThePictureEdges) {
    // A picture with a guard row on each side: the arrow must never touch them.
    std::vector<uint32_t> pixels(322 * 202, 0x12345678u);
    uint32_t* picture = pixels.data() + 322 + 1;
    for (auto [column, row] :
         {std::pair{316, 195}, std::pair{-3, -5}, std::pair{0, 0}, std::pair{319, 199}})
        DrawPointerArrow(picture, 322, column, row);
    for (int x = 0; x < 322; ++x) {
        EXPECT_EQ(pixels[x], 0x12345678u);
        EXPECT_EQ(pixels[201 * 322 + x], 0x12345678u);
    }
    for (int y = 0; y < 202; ++y) {
        EXPECT_EQ(pixels[y * 322], 0x12345678u);
        EXPECT_EQ(pixels[y * 322 + 321], 0x12345678u);
    }
    // The tip is drawn where the pointer is.
    EXPECT_NE(picture[0], 0x12345678u);
    EXPECT_NE(picture[199 * 322 + 319], 0x12345678u);
}

}  // namespace
