// The paddle: following the mouse with the right edge at 318, the cannon's
// pairs, the flying paddle's refused moves, the changes, and its pictures.
#include <gtest/gtest.h>

#include "game/paddle.h"
#include "play_fixture.h"

namespace {

// Paddle movement, firing, mode changes and drawing are checked here against tables of cases. A
// Script supplies the pointer and buttons, and RunOnPlayfield runs the case's body, which usually
// puts the paddle in a known state through SetPaddle before calling the paddle functions. Results
// are read back from the shared `game` state, the pointer and the composed page. SetPaddle only
// writes the five fields: it clamps nothing, draws nothing and leaves the pointer alone, so a case
// must give a mode and a size that belong together.
void SetPaddle(uint8_t mode, uint16_t x, uint16_t y, uint8_t width, uint8_t height) {
    game.paddleMode = mode;
    game.paddleX = x;
    game.paddleY = y;
    game.paddleWidth = width;
    game.paddleHeight = height;
}

// Normal and cannon paddles slide on y = 190 and stop with their right edge at
// 318, pulling the pointer back; the old picture is erased first.
TEST(Paddle, FollowsTheMouseAlongItsLine) {
    struct Case {
        uint8_t mode;
        uint8_t width;
        uint16_t mouseX;
        uint16_t expectedX;
    };
    // The largest x is 319 minus the width: 299 for width 20, 289 for the cannon's 30, and 64 for
    // width 255. Pointer positions 299 and 300 sit on either side of the first limit.
    const Case cases[] = {
        {PaddleNormal, 20, 0, 0},     {PaddleNormal, 20, 100, 100}, {PaddleNormal, 20, 299, 299},
        {PaddleNormal, 20, 300, 299}, {PaddleNormal, 20, 639, 299}, {PaddleNormal, 255, 100, 64},
        {PaddleCannon, 30, 500, 289},
    };
    for (const Case& c : cases) {
        // The casts to int make the mode and width print as numbers; a uint8_t would be streamed
        // as a character.
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << int(c.width) << " " << c.mouseX);
        Script s;
        s.Mouse(c.mouseX, 120);
        RunOnPlayfield(s, [&] {
            SetPaddle(c.mode, 150, 190, c.width, c.mode == PaddleCannon ? 8 : 5);
            // Colour 7 over the whole page marks what nobody has touched, so the checks below can
            // tell an erased pixel from one left alone. It has to come before ErasePaddle.
            std::fill_n(PageMemory(PageCompose), PageSize, uint8_t(7));
            // Erasing comes before moving because the rectangle to restore is the one at the old x
            // of 150, and MovePaddle overwrites that x.
            ErasePaddle();
            MovePaddle();
            EXPECT_EQ(game.paddleX, c.expectedX);
            EXPECT_EQ(game.paddleY, 190);
            // The sum is the first column past the paddle, hence 319 for a right edge at 318. With
            // the pointer at 300 and width 20, 320 is cut to 319 and x becomes 299.
            EXPECT_EQ(game.paddleX + game.paddleWidth, std::min(c.mouseX + c.width, 319));
            EXPECT_EQ(MouseX(), c.expectedX) << "the pointer stays with the paddle";
            EXPECT_EQ(MouseY(), 120);
            // The old paddle's rectangle is background again, and only it.
            const int right = 150 + c.width - 1;
            // Moving leaves the height as it was, so it still describes the old rectangle: bottom
            // row 194 for the normal paddle, 197 for the cannon. The right column can leave the
            // screen, as 150 + 255 - 1 = 404 does, and is therefore held to 319 when read.
            const int bottom = 190 + game.paddleHeight - 1;
            EXPECT_EQ(ComposedAt(150, 190), BackgroundAt(150, 190));
            EXPECT_EQ(ComposedAt(std::min(right, 319), bottom),
                      BackgroundAt(std::min(right, 319), bottom));
            EXPECT_EQ(ComposedAt(149, 190), 7);
            EXPECT_EQ(ComposedAt(150, 189), 7);
            if (bottom < 199) {
                EXPECT_EQ(ComposedAt(150, bottom + 1), 7);
            }
        });
    }
}

// The cannon fires a pair into the first free slot among 1..9 and the first
// free one above it, only while the left button alone is down.
TEST(Paddle, CannonFiresPairsIntoFreeSlots) {
    struct Case {
        const char* what;
        uint16_t taken;  // bit n: shot slot n already flying
        uint16_t buttons;
        int first, second;  // 0: nothing fired
    };
    // The masks start at bit 1: 0x1FE takes slots 1 to 8, 0x3FE 1 to 9, 0x7FC 2 to 10, and 0x7DE
    // all of 1 to 10 but 5. A lone free slot fires nothing, since a pair needs a second one above
    // the first; slot 10 can only be the second.
    const Case cases[] = {
        {"all free", 0, ButtonsLeft, 1, 2},
        {"slot 2 taken", 1 << 2, ButtonsLeft, 1, 3},
        {"slots 1 to 8 taken", 0x1FE, ButtonsLeft, 9, 10},
        {"only slot 10 free", 0x3FE, ButtonsLeft, 0, 0},
        {"only slot 1 free", 0x7FC, ButtonsLeft, 0, 0},
        {"only slot 5 free", 0x7DE, ButtonsLeft, 0, 0},
        {"both buttons", 0, 3, 0, 0},
        {"right button", 0, ButtonsRight, 0, 0},
        {"no button", 0, ButtonsNone, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script s;
        s.Mouse(100, 120).Buttons(c.buttons);
        RunOnPlayfield(s, [&] {
            SetPaddle(PaddleCannon, 150, 190, 30, 8);
            for (int slot = 1; slot <= 10; ++slot) {
                // Every slot starts with x at 7, free or taken, so a slot the cannon did not use
                // is recognised by its unchanged x as well as by its active flag.
                game.shots[slot] = Shot{7, 50.0, 3.0, uint8_t((c.taken >> slot) & 1)};
            }
            // The move takes the paddle from 150 to the pointer's 100 before the shot. The pair is
            // then expected at 105 and 124, 5 and 24 columns from the paddle's left edge.
            MovePaddle();
            FireCannon();
            for (int slot = 1; slot <= 10; ++slot) {
                const Shot& shot = game.shots[slot];
                // Slots count from 1, so a first or second of 0 matches none and the loop then
                // expects all ten unchanged.
                if (slot == c.first || slot == c.second) {
                    EXPECT_EQ(shot.active, 1) << slot;
                    EXPECT_EQ(shot.x, slot == c.first ? 105 : 124) << slot;
                    EXPECT_EQ(shot.y, 190);
                    EXPECT_EQ(shot.speed, 5);
                } else {
                    EXPECT_EQ(shot.active, (c.taken >> slot) & 1) << slot;
                    EXPECT_EQ(shot.x, 7) << slot;
                }
            }
        });
    }
}

// The left button alone is down, as in the cannon cases that do fire, so the mode is what must
// hold the shots back. SetPaddle is not called: the test relies on RunOnPlayfield leaving a normal
// paddle and free slots.
TEST(Paddle, NormalPaddleNeverFires) {
    Script s;
    s.Mouse(100, 120).Buttons(ButtonsLeft);
    RunOnPlayfield(s, [&] {
        FireCannon();
        for (int slot = 1; slot <= 10; ++slot) EXPECT_EQ(game.shots[slot].active, 0);
    });
}

// The flying paddle goes where the pointer is unless one of its six test
// points (top row and the row below its last) falls in a brick; a refused move
// is refused whole and the pointer goes back onto the paddle at (100, 100).
TEST(Paddle, FlyingPaddleAvoidsBricks) {
    struct Case {
        const char* what;
        int brickCol, brickRow;  // -1: none
        uint16_t mouseX, mouseY;
        bool moves;
        uint16_t expectedX, expectedY;
    };
    // The cases fit cells 20 pixels wide and 10 high. For a paddle 30 by 9, y = 111 puts the row
    // below it at 120, in brick row 12, while 110 gives 119 and passes. Likewise x = 171 puts the
    // right point at 200, in column 10, and 170 gives 199. At x = 175 the ends fall in columns 8
    // and 10, so only the middle can meet column 9. The place is clamped before the test: a
    // pointer at y = 199 means 190, whose lower points at 199 reach row 19.
    const Case cases[] = {
        {"free move", -1, 0, 200, 50, true, 200, 50},
        {"held to the line at the bottom", -1, 0, 200, 199, true, 200, 190},
        {"held under the status line", -1, 0, 200, 3, true, 200, 10},
        {"right edge at 318", -1, 0, 600, 120, true, 289, 120},
        {"brick in the row below the paddle", 10, 12, 200, 111, false, 100, 100},
        {"one row higher passes", 10, 12, 200, 110, true, 200, 110},
        {"right point in the brick", 10, 12, 171, 115, false, 100, 100},
        {"a pixel further left passes", 10, 12, 170, 115, true, 170, 115},
        {"middle point alone in the brick", 9, 11, 175, 110, false, 100, 100},
        {"left point in the brick", 9, 11, 199, 105, false, 100, 100},
        {"brick under the lowest place", 5, 19, 100, 199, false, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script s;
        s.Mouse(c.mouseX, c.mouseY);
        RunOnPlayfield(s, [&] {
            SetPaddle(PaddleFlying, 100, 100, 30, 9);
            // The brick goes in after the playfield is set up and before the move that must see
            // it. Column -1 is skipped, as it is no cell of the level.
            if (c.brickCol >= 0) Cell(game.level, c.brickCol, c.brickRow) = 4;
            MovePaddle();
            EXPECT_EQ(game.paddleX, c.expectedX);
            EXPECT_EQ(game.paddleY, c.expectedY);
            if (!c.moves) {
                EXPECT_EQ(MouseX(), 100);
                EXPECT_EQ(MouseY(), 100);
            }
        });
    }
}

TEST(PaddleChanges, WidthModeAndLine) {
    struct Paddle {
        uint8_t mode;
        uint16_t x, y;
        uint8_t width, height;
    };
    struct Case {
        const char* what;
        void (*change)();
        Paddle before, after;
    };
    const Case cases[] = {
        {"wider 20", WidenPaddle, {0, 150, 190, 20, 5}, {0, 150, 190, 30, 5}},
        {"wider 235", WidenPaddle, {0, 10, 190, 235, 5}, {0, 10, 190, 245, 5}},
        {"wider 245", WidenPaddle, {0, 10, 190, 245, 5}, {0, 10, 190, 255, 5}},
        {"wider 246", WidenPaddle, {0, 10, 190, 246, 5}, {0, 10, 190, 255, 5}},
        {"wider 250", WidenPaddle, {0, 10, 190, 250, 5}, {0, 10, 190, 255, 5}},
        {"wider 255", WidenPaddle, {0, 10, 190, 255, 5}, {0, 10, 190, 255, 5}},
        {"wider cannon", WidenPaddle, {1, 120, 190, 30, 8}, {0, 120, 190, 20, 5}},
        {"wider flying", WidenPaddle, {2, 120, 80, 30, 9}, {0, 120, 190, 20, 5}},
        {"narrower 20", NarrowPaddle, {0, 150, 190, 20, 5}, {0, 150, 190, 10, 5}},
        {"narrower 25", NarrowPaddle, {0, 150, 190, 25, 5}, {0, 150, 190, 15, 5}},
        {"narrower 15", NarrowPaddle, {0, 150, 190, 15, 5}, {0, 150, 190, 5, 5}},
        {"narrower 12", NarrowPaddle, {0, 150, 190, 12, 5}, {0, 150, 190, 5, 5}},
        {"narrower 5", NarrowPaddle, {0, 150, 190, 5, 5}, {0, 150, 190, 5, 5}},
        {"narrower flying", NarrowPaddle, {2, 120, 80, 30, 9}, {0, 120, 190, 20, 5}},
        {"reset flying", ResetPaddle, {2, 120, 80, 30, 9}, {0, 120, 190, 20, 5}},
        {"cannon from flying", CannonPaddle, {2, 120, 80, 30, 9}, {1, 120, 190, 30, 8}},
        {"cannon from wide", CannonPaddle, {0, 20, 190, 200, 5}, {1, 20, 190, 30, 8}},
        {"flying stays in place", FlyingPaddle, {0, 150, 190, 20, 5}, {2, 150, 190, 30, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script s;
        // No paddle in the table is at 7 in either direction, so a change that moved the pointer
        // onto the paddle would show.
        s.Mouse(7, 7);
        RunOnPlayfield(s, [&] {
            SetPaddle(c.before.mode, c.before.x, c.before.y, c.before.width, c.before.height);
            c.change();
            EXPECT_EQ(game.paddleMode, c.after.mode);
            EXPECT_EQ(game.paddleX, c.after.x);
            EXPECT_EQ(game.paddleY, c.after.y);
            EXPECT_EQ(game.paddleWidth, c.after.width);
            EXPECT_EQ(game.paddleHeight, c.after.height);
            EXPECT_EQ(MouseX(), 7) << "the changes leave the pointer alone";
            EXPECT_EQ(MouseY(), 7);
        });
    }
}

// The normal paddle is two end columns around the first w - 2 columns of the
// bar; the cannon and flying paddles are one picture each. The second row of
// every paddle picture is colour 0 on the sheet: the ends and the cannon and
// flying pictures let the background through, the bar's middle is copied as is.
TEST(DrawPaddle, EachModeItsPicture) {
    struct Case {
        uint8_t mode;
        uint16_t x, y;
        uint8_t width, height;
    };
    // The widths include both limits, 5 and 255, and the places reach column 0 on the left and 318
    // on the right (64 + 255 - 1, 289 + 30 - 1).
    const Case cases[] = {
        {PaddleNormal, 150, 190, 20, 5}, {PaddleNormal, 0, 190, 5, 5},
        {PaddleNormal, 64, 190, 255, 5}, {PaddleCannon, 289, 190, 30, 8},
        {PaddleFlying, 100, 100, 30, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << int(c.width));
        Script s;
        RunOnPlayfield(s, [&] {
            SetPaddle(c.mode, c.x, c.y, c.width, c.height);
            // These blank the pictures' second rows on the sheet: row 172 for the normal paddle,
            // row 177 for the cannon and flying ones. They must precede DrawPaddle, which reads
            // the sheet.
            FillSheetRect(0, 172, 320, 1, 0);
            FillSheetRect(0, 177, 60, 1, 0);
            DrawPaddle();
            // The scan takes in one pixel around the paddle, clipped to the screen, so drawing too
            // wide or too high also fails.
            for (int y = c.y - 1; y <= std::min(199, c.y + c.height); ++y) {
                for (int x = std::max(0, c.x - 1); x <= std::min(319, c.x + c.width); ++x) {
                    const int col = x - c.x;
                    const bool inside = col >= 0 && col < c.width && y >= c.y && y < c.y + c.height;
                    uint8_t expected = BackgroundAt(x, y);
                    if (inside && c.mode == PaddleNormal)
                        expected = col == 0             ? BarLeftColour
                                   : col == c.width - 1 ? BarRightColour
                                                        : BarColour;
                    if (inside && c.mode == PaddleCannon) expected = CannonColour;
                    if (inside && c.mode == PaddleFlying) expected = FlyingColour;
                    // This has to follow the colour choices above because it replaces them for the
                    // second row. At width 5, columns 1 to 3 are the bar's middle and expect
                    // colour 0, while columns 0 and 4 show the background.
                    if (inside && y == c.y + 1) {
                        const bool middle =
                            c.mode == PaddleNormal && col != 0 && col != c.width - 1;
                        expected = middle ? 0 : BackgroundAt(x, y);
                    }
                    // A mismatch leaves this case's body at once, so a wrong picture reports one
                    // pixel rather than hundreds; the remaining cases still run.
                    ASSERT_EQ(ComposedAt(x, y), expected) << x << "," << y;
                }
            }
        });
    }
}

}  // namespace
