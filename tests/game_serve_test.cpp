// The serve, the status line, the level clock and the two beeps.
#include <gtest/gtest.h>

#include <string>

#include "display/pages.h"
#include "game/serve.h"
#include "game/state.h"
#include "platform/script/script.h"
#include "play_fixture.h"
#include "tests/support/support.h"

namespace {

class Serve : public ::testing::Test {
  protected:
    void SetUp() override { ResetGameState(); }
};

void WaitSeconds(int seconds) {
    for (int i = 0; i < seconds; ++i) WaitMs(1000);
}

TEST_F(Serve, StatusLineItems) {
    struct Case {
        const char* name;
        int32_t score;
        uint8_t lives;
        uint16_t level;
        int16_t time;
        const char* first;
        const char* lifeItem;
        const char* levelItem;
        const char* timeItem;
    } cases[] = {
        {"ZOE", 1234, 3, 7, 100, "ZOE : 1234.", "V : 02.", "L : 7.", "T : 00100."},
        {"", 0, 99, 123, 25, " : 0.", "V : 98.", "L : 123.", "T : 00025."},
        {"ABCDEFGH", 10, 12, 999, 0, "ABCDEFGH : 10.", "V : 11.", "L : 999.", "T : 00000."},
        // Ten lives show nine in reserve, with their "0"; eleven show ten, without.
        {"X", 0, 10, 1, 1, "X : 0.", "V : 09.", "L : 1.", "T : 00001."},
        {"X", 0, 11, 1, 1, "X : 0.", "V : 10.", "L : 1.", "T : 00001."},
        // The minus sign is a blank cell; a six-character negative time gets no
        // zero (its dot falls off the page), a short one gets its zeros in front
        // of the sign.
        {"X", -30, 1, 1, -25536, "X :  30.", "V : 00.", "L : 1.", "T :  25536"},
        {"X", 5, 2, 1, -5, "X : 5.", "V : 01.", "L : 1.", "T : 000 5."},
    };
    for (const Case& c : cases) {
        Script s;
        std::string first, lives, level, code, time;
        s.Run([&] {
            OpenVideo();
            ClearPage(PageCompose);
            game.playerName = c.name;
            game.score = c.score;
            game.lives = c.lives;
            game.levelNumber = c.level;
            game.levelCode = "QWER";
            game.timeLeft = c.time;
            DrawStatusLine();
            const uint8_t* page = PageMemory(PageCompose);
            first = ReadScreenText(page, 0, 2, int(std::string(c.first).size()));
            lives = ReadScreenText(page, 100, 2, 7);
            level = ReadScreenText(page, 150, 2, int(std::string(c.levelItem).size()));
            code = ReadScreenText(page, 200, 2, 9);
            time = ReadScreenText(page, 260, 2, 10);
        });
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(lives, c.lifeItem);
        EXPECT_EQ(level, c.levelItem);
        EXPECT_EQ(code, "P : QWER.");
        EXPECT_EQ(time, c.timeItem);
    }
}

TEST_F(Serve, LevelClockCountsInSixteenBits) {
    struct Case {
        uint8_t hours, minutes, seconds;
        int32_t limit;
        int elapsed;
        int32_t deadline;
        int16_t left;
    } cases[] = {
        {12, 0, 0, 100, 75, 43300 - 65536, 25},  // 43300 is above 32767: widened negative
        {12, 0, 0, 0, 0, 43200 - 65536, 0},
        {1, 0, 0, 30, 40, 3630, -10},
        {12, 0, 0, 40000, 0, 17664, -25536},  // a huge limit reads as negative time
        {9, 6, 8, 0, 0, -32768, 0},           // 32768 seconds: the first negative deadline
        // Across midnight the seconds of the day fall back by 86400, which is
        // 20864 modulo 65536: the time left jumps up by that much.
        {23, 59, 50, 100, 20, (86390 + 100) % 65536, 80 + 20864},
        // Up to 11903 seconds left at midnight stay positive; one more reads
        // as negative time, so the time is up at once.
        {23, 59, 50, 11913, 10, 32767, 32767},
        {23, 59, 50, 11914, 10, -32768, -32768},
    };
    for (const Case& c : cases) {
        Script s;
        s.StartTime(c.hours, c.minutes, c.seconds);
        int32_t deadline = 0;
        int16_t left = 0;
        s.Run([&] {
            StartLevelClock(c.limit);
            deadline = game.deadline;
            WaitSeconds(c.elapsed);
            left = ClockTimeLeft();
        });
        EXPECT_EQ(deadline, c.deadline) << int(c.hours) << ":" << int(c.minutes);
        EXPECT_EQ(left, c.left) << int(c.hours) << ":" << int(c.minutes);
    }
}

TEST_F(Serve, ClockRestartedFromTheTimeLeftIgnoresThePause) {
    Script s;
    int16_t before = 0, after = 0;
    s.Run([&] {
        StartLevelClock(80);
        WaitSeconds(30);
        before = ClockTimeLeft();
        WaitSeconds(300);  // paused
        StartLevelClock(before);
        after = ClockTimeLeft();
    });
    EXPECT_EQ(before, 50);
    EXPECT_EQ(after, 50);
}

TEST_F(Serve, ServeResetsPlayAndLaunchesFromThePaddle) {
    Script s;
    s.Mouse(100, 190);
    s.At(100).Click();  // ends the message
    // Both buttons together do not launch; the launch is the left click at 2 s.
    s.At(1000).Buttons(3).At(1100).Buttons(0);
    s.At(2000).Click();
    std::string timeShown;
    s.Run([&] {
        OpenVideo();
        game.lives = 2;
        game.ballCount = 0;
        game.clockFrozen = 1;
        game.paddleMode = PaddleCannon;
        game.paddleWidth = 30;
        game.paddleHeight = 8;
        game.baseSpeed = 3.5;
        game.level.timeLimit = 100;
        for (int i = 1; i <= 10; ++i) game.capsules[i].active = game.shots[i].active = 1;
        game.score = 70;
        ServeBall();
        timeShown = ReadScreenText(s.Screen(), 260, 2, 10);
    });
    EXPECT_EQ(timeShown, "T : 00100.");  // the full limit while aiming
    EXPECT_EQ(game.ballCount, 1);
    EXPECT_EQ(game.clockFrozen, 0);
    EXPECT_EQ(game.paddleMode, PaddleNormal);
    EXPECT_EQ(game.paddleWidth, 20);
    EXPECT_EQ(game.paddleHeight, 5);
    EXPECT_EQ(game.paddleY, 190);
    EXPECT_EQ(game.paddleX, 100);  // followed the pointer during the aim
    const Ball& ball = game.balls[1];
    EXPECT_EQ(ball.x, 106);
    EXPECT_EQ(ball.y, 183);
    EXPECT_EQ(ball.angle, 220);
    EXPECT_EQ(ball.speed, 3.5);
    EXPECT_EQ(ball.width, 7);
    EXPECT_EQ(ball.kind, BallNormal);
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(game.capsules[i].active, 0);
        EXPECT_EQ(game.shots[i].active, 0);
    }
    EXPECT_EQ(game.timeLeft, 100);
    EXPECT_EQ(game.lives, 2);
    EXPECT_EQ(game.score, 70);
    // The clock starts at the launch click (12:00:02), not at the serve's start.
    EXPECT_EQ(game.deadline, 43202 + 100 - 65536);
}

// The serve puts the paddle at the centre, 150 to 169, before the hand takes
// it: its first erase, and that of the ball resting on it, wipe the pictures
// of the bricks there from the background picture, and only there.
TEST_F(Serve, TheFirstAimStepErasesAtTheCentre) {
    struct Case {
        int x, y;
        bool wiped;
    };
    const Case cases[] = {
        {150, 190, true}, {169, 194, true}, {149, 190, false}, {170, 190, false}, {150, 195, false},
        {156, 183, true}, {162, 189, true}, {155, 183, false}, {163, 183, false}, {156, 182, false},
    };
    Script s;
    s.Mouse(0, 190);  // the hand takes the paddle far left at the first step
    s.At(100).Click().At(1000).Click();
    RunOnPlayfield(s, [&] {
        for (int col = 7; col <= 8; ++col)
            for (int row = 18; row <= 19; ++row) Cell(game.level, col, row) = 2;
        game.level.timeLimit = 100;
        ServeBall();
        EXPECT_EQ(game.paddleX, 0);
        for (const Case& c : cases)
            EXPECT_EQ(ComposedAt(c.x, c.y), c.wiped ? BackgroundAt(c.x, c.y) : 2)
                << c.x << "," << c.y;
    });
}

TEST_F(Serve, NoLifeLeftShowsGameOver) {
    Script s;
    ScriptEnd end = s.Run([&] {
        OpenVideo();
        game.lives = 0;
        ShowMessage("PLUS DE BALLE !");
        ServeBall();
    });
    EXPECT_EQ(end, ScriptStalled);  // waiting for the click under "GAME OVER..."
    EXPECT_EQ(ReadScreenText(s.Screen(), 124, 97, 12), "GAME OVER...");
    EXPECT_FALSE(PageHasText(s.Screen(), "PLUS DE BALLE"));
}

TEST_F(Serve, BeepsSoundOnlyWithSoundOn) {
    for (uint8_t sound : {0, 1}) {
        Script s;
        s.Run([&] {
            game.soundOn = sound;
            BeepBrick();
            BeepCatch();
        });
        if (sound) {
            ASSERT_EQ(s.tones.size(), 2u);
            EXPECT_EQ(s.tones[0].frequency, 4000);
            EXPECT_NEAR(s.tones[0].lengthMs, 5, 0.1);
            EXPECT_EQ(s.tones[1].frequency, 2000);
            EXPECT_NEAR(s.tones[1].lengthMs, 10, 0.1);
        } else {
            EXPECT_TRUE(s.tones.empty());
            EXPECT_LT(s.nowMs, 1);  // no time taken
        }
    }
}

}  // namespace
