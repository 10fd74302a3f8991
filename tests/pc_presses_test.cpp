// Short presses: a tap of a button or of Esc shows for a few frames, so a
// program that looks once a frame sees it; long presses are untouched.
#include <gtest/gtest.h>

#include <string>

#include "platform/pc/presses.h"

namespace {

TEST(SdlPresses, TapOfAButtonShowsForAFewFrames) {
    ButtonPresses b;
    b.Down(1, 1000);
    b.Up(1, 1002);  // down and up between two looks of the program
    EXPECT_EQ(b.State(1005), 1);
    EXPECT_EQ(b.State(1000 + MinPressMs - 1), 1);
    EXPECT_EQ(b.State(1000 + MinPressMs), 0);
}

TEST(SdlPresses, LongPressesAndChordsAreAsHeld) {
    ButtonPresses b;
    b.Down(1, 0);
    EXPECT_EQ(b.State(500), 1);
    b.Down(2, 500);
    EXPECT_EQ(b.State(501), 3);  // both: neither a left nor a right press
    b.Up(1, 600);
    EXPECT_EQ(b.State(600), 2);  // held long enough: released at once
    b.Up(2, 700);
    EXPECT_EQ(b.State(700), 0);
    // A second tap right after the first shows again.
    b.Down(1, 800);
    b.Up(1, 801);
    b.Down(1, 820);
    b.Up(1, 821);
    EXPECT_EQ(b.State(855), 1);
    EXPECT_EQ(b.State(860), 0);
    b.Down(4, 900);
    b.Clear();  // the window lost the mouse
    EXPECT_EQ(b.State(900), 0);
}

// A tap of one button does not hold back the release of another held long.
TEST(SdlPresses, EachButtonIsTimedOnItsOwn) {
    for (uint16_t held : {1, 2, 4}) {
        for (uint16_t tapped : {1, 2, 4}) {
            if (held == tapped) continue;
            SCOPED_TRACE(std::to_string(held) + " held, " + std::to_string(tapped) + " tapped");
            ButtonPresses b;
            b.Down(held, 0);
            b.Down(tapped, 500);
            b.Up(tapped, 501);
            b.Up(held, 510);
            EXPECT_EQ(b.State(510), tapped);
            EXPECT_EQ(b.State(500 + MinPressMs), 0);
        }
    }
}

TEST(SdlPresses, QuickEscStillReadsAsHeldDown) {
    struct Case {
        const char* what;
        double upAt;  // Esc (make 1) goes down at 0 and up here
        double readAt;
        uint8_t code;
    };
    const Case cases[] = {
        {"tap, read at once", 3, 5, 1},
        {"tap, read a frame later", 3, 14, 1},
        {"tap, read after the hold", 3, MinPressMs, 129},
        {"long press, read after release", 200, 201, 129},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScanCodes s;
        s.Key(1, true, 0);
        EXPECT_EQ(s.Read(0), 1);
        s.Key(1, false, c.upAt);
        EXPECT_EQ(s.Read(c.readAt), c.code);
    }
}

TEST(SdlPresses, NewerKeyReplacesAHeldBackBreak) {
    ScanCodes s;
    s.Key(1, true, 0);
    s.Key(1, false, 2);  // Esc's break held back...
    s.Key(30, true, 5);  // ...then A goes down: A is the last code
    EXPECT_EQ(s.Read(100), 30);
    s.Key(30, false, 200);
    EXPECT_EQ(s.Read(200), 30 + 128);
    // A break of another key than the last make is not held back.
    s.Key(1, true, 300);
    s.Key(30, false, 301);
    EXPECT_EQ(s.Read(301), 30 + 128);
}

}  // namespace
