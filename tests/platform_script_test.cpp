// The scripted machine itself: virtual time, waits that reach later events,
// stalls, keys and scan codes, the pointer's range, tones, clock and random numbers.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/script/script.h"

// A click lets go by itself: pressed at 5000, it is released at 5050 with no event written for it.
// The third wait ends at 9000 on the change from no button to both, so the state is read as 3
// before the release at 9100.
TEST(ScriptTime, ButtonWaitsReachLaterClicks) {
    Script script;
    script.At(5000).Click().At(9000).Buttons(3).After(100).Buttons(0);
    double pressedAt = 0, releasedAt = 0;
    uint16_t bothButtons = 0;
    EXPECT_EQ(script.Run([&] {
        WaitUntilButtons(ButtonsLeft);
        pressedAt = script.nowMs;
        WaitWhileButtons(ButtonsLeft);
        releasedAt = script.nowMs;
        WaitWhileButtons(ButtonsNone);
        bothButtons = MouseButtons();
    }),
              ScriptReturned);
    EXPECT_NEAR(pressedAt, 5000, 1);
    EXPECT_NEAR(releasedAt, 5050, 1);
    EXPECT_EQ(bothButtons, 3) << "both buttons are neither a left nor a right press";
}

// The empty loop can end only because asking for the buttons moves virtual time on by itself; with
// a clock that stood still between waits, the press at 200 would never come.
TEST(ScriptTime, PollingLoopsAdvanceAndWaitsStall) {
    Script polling;
    polling.At(200).Buttons(ButtonsLeft);
    EXPECT_EQ(polling.Run([] {
        while (MouseButtons() != ButtonsLeft) {
        }
    }),
              ScriptReturned);
    EXPECT_GE(polling.nowMs, 200);

    // The click gives the timeline an event, but not one that a wait for a key can use, so the run
    // ends as stalled instead of hanging.
    Script noKeys;
    noKeys.At(100).Click();
    EXPECT_EQ(noKeys.Run([] { GetKey(); }), ScriptStalled);

    // With no events at all, the idle limit bounds the wait: the run gives up near 1000 ms of
    // virtual time.
    Script noClick;
    noClick.IdleLimitMs(1000);
    EXPECT_EQ(noClick.Run([] { WaitUntilButtons(ButtonsLeft); }), ScriptStalled);
    EXPECT_LT(noClick.nowMs, 2000);

    // Pacing frames is not idling, so it takes the time limit to stop this loop: 5000 ms at 70
    // frames a second make 350 frames, give or take the one at the limit.
    Script endless;
    endless.TimeLimitMs(5000).FrameRate(70);
    EXPECT_EQ(endless.Run([] {
        for (;;) PaceFrame();
    }),
              ScriptTimedOut);
    EXPECT_NEAR(static_cast<double>(endless.framesPaced), 350, 1);
}

// The pointer event at 1000 must be applied on the way to the key at 3000, and reading the key
// takes it out of the buffer.
TEST(ScriptTime, GetKeyJumpsToTheNextKeyWithTheEventsBefore) {
    Script script;
    script.At(1000).Mouse(30, 40).At(3000).Key('q');
    uint8_t key = 0;
    script.Run([&] {
        key = GetKey();
        EXPECT_NEAR(script.nowMs, 3000, 1);
        EXPECT_EQ(MouseX(), 30);
        EXPECT_FALSE(KeyWaiting());
    });
    EXPECT_EQ(key, 'q');
}

// An extended key is read as two values, 0 and then its code, so three keys at time 0 fill four
// reads: 'a', 0, 77, 13. A release is the make code plus 128: Esc goes from 1 to 129.
TEST(ScriptKeys, CharactersExtendedKeysAndScanCodes) {
    Script script;
    script.Key('a').ExtendedKey(77).Key(13).After(10).Key(27).After(10).EscDown().After(10).EscUp();
    std::vector<int> seen;
    script.Run([&] {
        EXPECT_TRUE(KeyWaiting());
        for (int i = 0; i < 4; ++i) seen.push_back(GetKey());
        seen.push_back(LastScanCode());  // Enter's make code
        WaitMs(10);
        seen.push_back(GetKey());
        seen.push_back(LastScanCode());  // Esc typed: its make code, still held
        WaitMs(10);
        seen.push_back(LastScanCode());
        EXPECT_FALSE(KeyWaiting()) << "Esc held puts nothing in the buffer";
        WaitMs(10);
        seen.push_back(LastScanCode());
    });
    EXPECT_EQ(seen, (std::vector<int>{'a', 0, 77, 13, 28, 27, 1, 1, 129}));
}

// Positions from the script and from the program are both held to 0-639 across and 0-199 down, so
// 700, 250 reads as 639, 199.
TEST(ScriptMouse, PointerStaysInTheDriverRange) {
    Script script;
    script.Mouse(700, 250).After(10).Mouse(639, 199);
    script.Run([&] {
        EXPECT_TRUE(MouseReset());
        EXPECT_EQ(MouseX(), 639);
        EXPECT_EQ(MouseY(), 199);
        MouseSetPosition(1000, 500);
        EXPECT_EQ(MouseX(), 639);
        EXPECT_EQ(MouseY(), 199);
        MouseSetPosition(160, 190);
        EXPECT_EQ(MouseX(), 160);
        MouseShow();
        MouseShow();
        MouseHide();
    });
    // Shows and hides are counted, not switched: two shows less one hide leave 1.
    EXPECT_EQ(script.mouseShown, 1);

    Script noMouse;
    noMouse.NoMouse();
    noMouse.Run([] { EXPECT_FALSE(MouseReset()); });
}

// Tone calls take no time themselves, so starts and lengths come from the waits alone and can be
// compared exactly. The last tone has no ToneOff and is closed by the end of the run, 3 ms after
// it began.
TEST(ScriptSound, TonesAreTimedByTheWaits) {
    Script script;
    script.Run([] {
        WaitMs(100);
        ToneOn(4000);
        WaitMs(5);
        ToneOff();
        ToneOn(2000);
        WaitMs(10);
        ToneOff();
        ToneOn(440);  // still sounding when the program ends
        WaitMs(3);
    });
    ASSERT_EQ(script.tones.size(), 3u);
    EXPECT_DOUBLE_EQ(script.tones[0].startMs, 100);
    EXPECT_EQ(script.tones[0].frequency, 4000);
    EXPECT_DOUBLE_EQ(script.tones[0].lengthMs, 5);
    EXPECT_EQ(script.tones[1].frequency, 2000);
    EXPECT_DOUBLE_EQ(script.tones[1].lengthMs, 10);
    EXPECT_DOUBLE_EQ(script.tones[2].lengthMs, 3);
}

// 23:59:58 is second 86398 of the day; two waits later 86400 wraps to 0. The date is read one
// second past midnight and is still the one given to Today.
TEST(ScriptClock, TimeOfDayRunsFromTheStartAndWrapsAtMidnight) {
    Script script;
    script.StartTime(23, 59, 58).Today(3, 2, 1998);
    std::vector<int> seconds;
    Date date{};
    script.Run([&] {
        for (int i = 0; i < 3; ++i) {
            TimeOfDay t = GetTimeOfDay();
            seconds.push_back(t.hours * 3600 + t.minutes * 60 + t.seconds);
            WaitMs(1000);
        }
        date = GetDate();
    });
    EXPECT_EQ(seconds, (std::vector<int>{86398, 86399, 0}));
    EXPECT_EQ(date.day, 3);
    EXPECT_EQ(date.month, 2);
    EXPECT_EQ(date.year, 1998);
}

TEST(ScriptRandom, SeededFromTheScriptAndUniform) {
    auto draw = [](uint32_t seed) {
        Script script;
        script.Seed(seed);
        std::vector<uint16_t> values;
        script.Run([&] {
            SeedRandom();
            for (int i = 0; i < 20; ++i) values.push_back(RandomBelow(100));
        });
        return values;
    };
    EXPECT_EQ(draw(7), draw(7));
    EXPECT_NE(draw(7), draw(8));

    Script script;
    int counts[3] = {};
    script.Run([&] {
        SeedRandom();
        // The bound itself is never drawn, which keeps the index inside the three counters. Each
        // should get 30000 / 3 = 10000; the tolerance of 500 is about six standard deviations.
        for (int i = 0; i < 30000; ++i) ++counts[RandomBelow(3)];
        EXPECT_EQ(RandomBelow(1), 0);
    });
    for (int count : counts) EXPECT_NEAR(count, 10000, 500);
}

TEST(ScriptRun, EndsArgumentsTextAndModes) {
    Script script;
    script.Arguments({"fonds"});
    bool after = false;
    EXPECT_EQ(script.Run([&] {
        EXPECT_EQ(ProgramArgument(1), "fonds");
        EXPECT_EQ(ProgramArgument(2), "");
        EXPECT_EQ(ProgramArgument(0), "");
        SetGraphicsMode();
        WriteTextLine("Need a mouse !");
        Bell();
        // EndProgram does not come back to its caller: it leaves the body at once, so the next
        // line must not run and the result is ScriptEnded, not ScriptReturned.
        EndProgram(0);
        after = true;
    }),
              ScriptEnded);
    EXPECT_FALSE(after);
    EXPECT_EQ(script.exitCode, 0);
    EXPECT_EQ(script.textOutput, "Need a mouse !\n\a");
    EXPECT_TRUE(script.graphicsMode);

    // An exception that is not the machine's own passes through Run to the caller.
    Script thrower;
    EXPECT_THROW(thrower.Run([] { throw std::runtime_error("not the machine's"); }),
                 std::runtime_error);
    Script next;  // the machine was put away: another run works
    EXPECT_EQ(next.Run([] {}), ScriptReturned);
}

TEST(ScriptRun, FramesAreCountedAndWatched) {
    Script script;
    script.FrameRate(50);
    std::vector<uint64_t> watched;
    // Returning false ends the run, the only way out of the endless loop below. The third frame is
    // counted before it is refused, so three frames of 20 ms leave the clock at 60.
    script.onFrame = [&](uint64_t frame) {
        watched.push_back(frame);
        return frame < 3;
    };
    script.Run([] {
        for (;;) PaceFrame();
    });
    EXPECT_EQ(watched, (std::vector<uint64_t>{1, 2, 3}));
    EXPECT_EQ(script.framesPaced, 3u);
    EXPECT_DOUBLE_EQ(script.nowMs, 60);
}

// A live hand answers the waits and the frames as they come, with no timeline:
// a wait for a click is released by it, however long the idle limit is.
TEST(ScriptRun, ALiveHandAnswersWaitsAndFramesAndCanEndTheRun) {
    Script script;
    script.IdleLimitMs(100).FrameRate(50);
    std::string seen;
    // Each wait calls the hand once, which flips the button: pressed for the first, released for
    // the second. The first frame makes the string three long, so the pointer is put at 700, 3 and
    // read as 639, 3. At the sixth call the hand returns false, and the run counts as returned
    // although the body never does.
    script.hand = [&](Script::HandMoment moment) {
        seen += moment == Script::HandIdle ? 'i' : 'f';
        if (moment == Script::HandIdle) script.ButtonsNow(MouseButtons() ? 0 : 1);
        if (moment == Script::HandFrame) script.PointerNow(700, uint16_t(seen.size()));
        return seen.size() < 6;
    };
    uint16_t x = 0, y = 0;
    EXPECT_EQ(script.Run([&] {
        WaitUntilButtons(ButtonsLeft);
        WaitWhileButtons(ButtonsLeft);
        PaceFrame();
        x = MouseX();
        y = MouseY();
        for (;;) PaceFrame();
    }),
              ScriptReturned);
    EXPECT_EQ(seen, "iiffff");
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 3);
    EXPECT_EQ(script.PointerX(), 639);
}

TEST(ScriptRun, ColourRegistersKeepSixBits) {
    Script script;
    script.Run([] {
        // Values are cut to their low six bits, not limited to 63: 255 becomes 63, but 64 becomes
        // 0.
        SetDacEntry(5, 63, 255, 64);
        uint8_t r, g, b;
        GetDacEntry(5, r, g, b);
        EXPECT_EQ(r, 63);
        EXPECT_EQ(g, 63);
        EXPECT_EQ(b, 0);
    });
    // The registers can still be read from the script after the run has ended.
    uint8_t r, g, b;
    script.Dac(5, r, g, b);
    EXPECT_EQ(r, 63);
}
