// The pause console: the panel, the blind typing, the seven codes, the level
// jump and the clock across a pause.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "display/pages.h"
#include "game/console.h"
#include "game/serve.h"
#include "game/state.h"
#include "levels/level.h"
#include "platform/script/script.h"
#include "tests/support/support.h"

namespace {

// Four different colours, one for each page and one for the panel, so that a single pixel tells
// which source it was last written from.
constexpr uint8_t ComposeColour = 7;
constexpr uint8_t BackgroundColour = 3;
constexpr uint8_t ScreenColour = 5;
constexpr uint8_t PanelColour = 9;

// The frame of a pass in play, just before the pause: page 1 composed, page 3
// the background, page 2 a sheet whose pause panel is a frame of colour 9
// around a transparent inside, a normal paddle at (150, 190), one ball.
void SetUpPlay() {
    OpenVideo();
    std::memset(PageMemory(1), ComposeColour, PageSize);
    std::memset(PageMemory(2), 0, PageSize);
    std::memset(PageMemory(3), BackgroundColour, PageSize);
    std::memset(PageMemory(0), ScreenColour, PageSize);
    // The panel picture fills x 0..89 and y 185..199 of page 2, 90 by 15 pixels. The memset above
    // left its inside at 0, the transparent colour.
    for (int y = 185; y < 200; ++y) {
        for (int x = 0; x < 90; ++x) {
            bool edge = x == 0 || x == 89 || y == 185 || y == 199;
            if (edge) PutPixel(2, int16_t(x), int16_t(y), PanelColour);
        }
    }
    game.paddleX = 150;
    game.paddleY = 190;
    game.paddleWidth = 20;
    game.paddleHeight = 5;
    game.paddleMode = PaddleNormal;
    game.ballCount = 1;
    game.balls[1] = Ball{156, 183, 5, 220, 7, 7, BallNormal};
    game.baseSpeed = 5;
    game.soundOn = 1;
    game.timeLeft = 50;
    // Matches timeLeft, so the clock and the game state agree when the pause begins.
    StartLevelClock(50);
}

// The right button that opens the console, let go; the keys; the right button
// that closes it.
void OpenTypeClose(Script& s, const std::string& keys) {
    // The opening button is released before any typing. After(100) counts on from the last key, so
    // the closing click follows the text however long it is.
    s.At(0).Buttons(ButtonsRight).At(50).Buttons(ButtonsNone).At(100).Type(keys).After(100);
    s.RightClick();
}

// Counts the 2000 Hz tones, one for each accepted code; a wrong line or a code without effect adds
// none. Each comparison adds 0 or 1.
int CatchBeeps(const Script& s) {
    int beeps = 0;
    for (const ScriptTone& t : s.tones) beeps += t.frequency == 2000;
    return beeps;
}

// The game state is global and outlives a test, so every test starts by resetting it.
class ConsoleTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetGameState(); }
};

TEST_F(ConsoleTest, CodesAndLineEditing) {
    struct Case {
        const char* keys;
        uint8_t lives, balls;  // before
        uint8_t mode, livesAfter, ballsAfter, frozen;
        int beeps;
    };
    // NIRA at 99 lives and HODY at ten balls are right codes that can do nothing, and they stay
    // silent. In the control key case the escape \x1b ends at M because M is no hex digit; a
    // letter from A to F there would be read as part of it.
    const Case cases[] = {
        {"zumo\r", 3, 1, PaddleCannon, 3, 1, 0, 1},   // typed in small letters
        {"ZUMO \r", 3, 1, PaddleNormal, 3, 1, 0, 0},  // a code is the whole line
        {"\r", 3, 1, PaddleNormal, 3, 1, 0, 0},
        {"ZUMOX\b\r", 3, 1, PaddleCannon, 3, 1, 0, 1},
        {"\b\bZU\x1bMO\t\r", 3, 1, PaddleCannon, 3, 1, 0, 1},  // control keys ignored
        {"XX\rZUMO\r", 3, 1, PaddleCannon, 3, 1, 0, 1},        // Enter empties the line
        {"PELK\r", 3, 1, PaddleFlying, 3, 1, 0, 1},
        {"NIRA\r", 98, 1, PaddleNormal, 99, 1, 0, 1},
        {"NIRA\r", 99, 1, PaddleNormal, 99, 1, 0, 0},
        {"nira\rnira\r", 3, 1, PaddleNormal, 5, 1, 0, 2},
        {"TOSU\r", 3, 1, PaddleNormal, 99, 1, 0, 1},
        {"WEMI\r", 3, 1, PaddleNormal, 3, 1, 1, 1},
        {"HODY\r", 3, 1, PaddleNormal, 3, 2, 0, 1},
        {"HODY\r", 3, 10, PaddleNormal, 3, 10, 0, 0},
        {"NIRAX\r", 3, 1, PaddleNormal, 3, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // SetUp runs once for the whole test, not once per case. Without this reset the
        // clockFrozen set by WEMI would carry over, since SetUpPlay does not clear it.
        ResetGameState();
        Script s;
        OpenTypeClose(s, c.keys);
        ScriptEnd end = s.Run([&] {
            SetUpPlay();
            game.lives = c.lives;
            game.ballCount = c.balls;
            // Copies the first ball into the other counted slots, so that a count of ten stands
            // for ten filled balls.
            for (int i = 2; i <= c.balls; ++i) game.balls[i] = game.balls[1];
            PauseConsole();
        });
        EXPECT_EQ(end, ScriptReturned);
        EXPECT_EQ(game.paddleMode, c.mode);
        EXPECT_EQ(game.lives, c.livesAfter);
        EXPECT_EQ(game.ballCount, c.ballsAfter);
        EXPECT_EQ(game.clockFrozen, c.frozen);
        EXPECT_EQ(CatchBeeps(s), c.beeps);
    }
}

TEST_F(ConsoleTest, AnExtendedKeyInTheMiddleOfACodeIsIgnored) {
    Script s;
    s.At(0).Buttons(ButtonsRight).At(50).Buttons(ButtonsNone);
    // 77 is also the character code of M. If the extended key were taken for a letter, the line
    // would read ZUMMO and match nothing.
    s.At(100).Type("ZU").ExtendedKey(77).After(20).Type("MO\r").After(100).RightClick();
    s.Run([] {
        SetUpPlay();
        PauseConsole();
    });
    EXPECT_EQ(game.paddleMode, PaddleCannon);
}

TEST_F(ConsoleTest, PanelGoesOnTheScreenTransparentlyAndPlayStandsStill) {
    Script s;
    OpenTypeClose(s, "");
    // Starts false and turns true only after PauseConsole returns, so a run that never gets that
    // far fails the test.
    bool composeUntouched = false;
    s.Run([&] {
        SetUpPlay();
        PauseConsole();
        const uint8_t* compose = PageMemory(1);
        composeUntouched = true;
        for (int i = 0; i < PageSize; ++i) composeUntouched &= compose[i] == ComposeColour;
    });
    const uint8_t* screen = s.Screen();
    auto at = [&](int x, int y) { return screen[x + 320 * y]; };
    // The 90 by 15 panel is centred on the 320 by 200 screen: (320 - 90) / 2 = 115 and 92 from the
    // rounded half of 185. Its last pixel is (204, 106), and the checks below look one pixel
    // outside on three sides.
    EXPECT_EQ(at(115, 92), PanelColour);
    EXPECT_EQ(at(204, 106), PanelColour);
    EXPECT_EQ(at(116, 93), ScreenColour);  // the panel's colour 0 lets the frame show
    EXPECT_EQ(at(114, 92), ScreenColour);
    EXPECT_EQ(at(205, 92), ScreenColour);
    EXPECT_EQ(at(115, 107), ScreenColour);
    EXPECT_TRUE(composeUntouched);
}

TEST_F(ConsoleTest, ErasedRectangleIsTheOldPaddle) {
    Script s;
    OpenTypeClose(s, "ZUMO\r");
    bool oldErased = true;
    uint8_t below = 0, right = 0;
    s.Run([&] {
        SetUpPlay();
        // Position and width differ from the frame set up above, so the erased area has to come
        // from the paddle as it was when the code was typed. The new cannon is narrower than these
        // 40 columns.
        game.paddleX = 100;
        game.paddleWidth = 40;
        PauseConsole();
        // The old paddle covers x 100..139 and y 190..194. Only its own 5 rows are cleared here,
        // whereas a caught capsule clears 10.
        for (int y = 190; y < 195; ++y)
            for (int x = 100; x < 140; ++x)
                oldErased &= GetPixel(1, int16_t(x), int16_t(y)) == BackgroundColour;
        below = GetPixel(1, 100, 195);  // inside the cannon's 8 rows, outside the old 5
        right = GetPixel(1, 140, 190);
    });
    EXPECT_TRUE(oldErased);
    EXPECT_EQ(below, ComposeColour);
    EXPECT_EQ(right, ComposeColour);
    EXPECT_EQ(game.paddleMode, PaddleCannon);
    EXPECT_EQ(game.paddleHeight, 8);
}

TEST_F(ConsoleTest, FlyingPaddleGetsThePointerWhenThePauseEnds) {
    Script s;
    // Puts the pointer away from the paddle, so the final (90, 190) can only come from the
    // console.
    s.At(0).Mouse(400, 60);
    OpenTypeClose(s, "PELK\r");
    uint16_t x = 0, y = 0;
    s.Run([&] {
        SetUpPlay();
        game.paddleX = 90;
        PauseConsole();
        x = MouseX();
        y = MouseY();
    });
    EXPECT_EQ(game.paddleMode, PaddleFlying);
    EXPECT_EQ(game.paddleX, 90);
    EXPECT_EQ(game.paddleY, 190);
    EXPECT_EQ(x, 90);
    EXPECT_EQ(y, 190);
}

TEST_F(ConsoleTest, KeysTypedBeforeThePauseAreDiscarded) {
    Script s;
    s.At(0).Type("ZUMO");
    s.At(200).Buttons(ButtonsRight).At(400).Buttons(ButtonsNone);
    // Enter alone, typed once the console is open. Had the earlier letters been kept, it would
    // complete ZUMO and turn the paddle into a cannon.
    s.At(500).Key(13).After(100).RightClick();
    s.Run([] {
        SetUpPlay();
        WaitUntilButtons(ButtonsRight);  // play goes on until the right button
        PauseConsole();
    });
    EXPECT_EQ(game.paddleMode, PaddleNormal);
    EXPECT_EQ(CatchBeeps(s), 0);
}

TEST_F(ConsoleTest, BothButtonsNeitherCloseTheConsole) {
    Script s;
    s.At(0).Buttons(ButtonsRight).At(50).Buttons(ButtonsNone);
    // Both buttons are held from 100 to 300, and the code is typed after that. The 99 lives prove
    // that the console was still open and reading at 400.
    s.At(100).Buttons(ButtonsLeft | ButtonsRight).At(300).Buttons(ButtonsNone);
    s.At(400).Type("TOSU\r").After(100).RightClick();
    ScriptEnd end = s.Run([] {
        SetUpPlay();
        PauseConsole();
    });
    EXPECT_EQ(end, ScriptReturned);
    EXPECT_EQ(game.lives, 99);
}

TEST_F(ConsoleTest, TheLineKeepsAtMost255Characters) {
    // 255 characters fill the line; the ten that follow are dropped, so 251
    // Backspaces bring back exactly the code.
    std::string keys =
        "ZUMO" + std::string(251, 'X') + std::string(10, 'Y') + std::string(251, '\b') + "\r";
    Script s;
    OpenTypeClose(s, keys);
    s.Run([] {
        SetUpPlay();
        PauseConsole();
    });
    EXPECT_EQ(game.paddleMode, PaddleCannon);
}

TEST_F(ConsoleTest, TheClockDoesNotCountThePause) {
    struct Case {
        uint8_t hours, minutes, seconds;
        double pauseMs;
    };
    // Pauses of 100 seconds and more exceed the 50 left, so a clock that kept counting would run
    // out. The third case goes from 23:59:30 to 00:01:10, where the time of day becomes smaller
    // than at the start.
    const Case cases[] = {
        {12, 0, 0, 1000},
        {12, 0, 0, 100000},
        {23, 59, 30, 100000},  // across midnight
        {3, 0, 0, 3600000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pauseMs);
        ResetGameState();
        Script s;
        // The script does nothing for the whole pause, so both limits have to be longer than it,
        // up to an hour in the last case.
        s.StartTime(c.hours, c.minutes, c.seconds).IdleLimitMs(c.pauseMs + 10000);
        s.TimeLimitMs(c.pauseMs + 60000);
        s.At(0).Buttons(ButtonsRight).At(50).Buttons(ButtonsNone).At(c.pauseMs).RightClick();
        int16_t left = 0;
        s.Run([&] {
            SetUpPlay();  // 50 seconds left
            PauseConsole();
            left = ClockTimeLeft();
        });
        EXPECT_EQ(left, 50);
    }
}

// ---------------------------------------------------------------- level jump

void WriteLevel(uint16_t number) {
    LevelRecord level{};
    SetLevelName(level, "TEST " + std::to_string(number));
    // Unlike the 50 seconds of SetUpPlay, so a timeLeft of 100 after a jump shows that the new
    // level's clock was set.
    level.timeLimit = 100;
    level.optionFrequency = 0;
    Cell(level, 3, 4) = BrickPlain;
    uint8_t bytes[LevelRecordSize];
    LevelToBytes(level, bytes);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the game reads it. A stream creates no directories, which is why SetUp makes niveaux first.
    std::ofstream(LevelFileName(number), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes), LevelRecordSize);
}

class LevelJumpTest : public ConsoleTest {
  protected:
    TempDir dir;
    void SetUp() override {
        ConsoleTest::SetUp();
        std::filesystem::create_directory("niveaux");
    }
};

TEST_F(LevelJumpTest, ReadsTheNumberAfterThePrefix) {
    struct Case {
        const char* keys;
        uint16_t level;
    };
    // Playing level 2 when the console opens.
    const Case cases[] = {
        {"BAXE7\r", 7},    {"BAXE\r", 3},     {"BAXE0\r", 3},     {"baxeab\r", 3},
        {"BAXE0071\r", 7}, {"BAXE 12\r", 12}, {"BAXE300\r", 300},
    };
    // Without a usable number the jump goes to the next level, 2 + 1 = 3. BAXE0071 gives 7 because
    // the fourth digit is not read. No other level files exist, so a misread number such as 71
    // would not load.
    for (uint16_t n : {3, 7, 12, 300}) WriteLevel(n);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ResetGameState();
        Script s;
        // The jump ends the pause at once: after the level title, "READY ?" and
        // the launch, no right button is needed.
        s.At(0).Buttons(ButtonsRight).At(50).Buttons(ButtonsNone).At(100).Type(c.keys);
        s.At(1000).Click().At(2000).Click().At(3000).Click();
        ScriptEnd end = s.Run([&] {
            SetUpPlay();
            game.levelNumber = 2;
            game.lives = 3;
            PauseConsole();
        });
        EXPECT_EQ(end, ScriptReturned);
        EXPECT_EQ(game.levelNumber, c.level);
        EXPECT_EQ(LevelName(game.level), "TEST " + std::to_string(c.level));
        EXPECT_EQ(game.ballCount, 1);  // served
        EXPECT_EQ(game.timeLeft, 100);
    }
}

TEST_F(LevelJumpTest, AJumpToAMissingLevelEndsTheGameWon) {
    WriteLevel(3);
    Script s;
    s.At(0).Buttons(ButtonsRight).At(50).Buttons(ButtonsNone).At(100).Type("BAXE50\r");
    s.At(1000).Click().At(2000).Click();
    // The game ends inside PauseConsole, which therefore does not return: the result is
    // ScriptEnded with exit code 0, and the checks have to read the score file instead.
    ScriptEnd end = s.Run([&] {
        SetUpPlay();
        game.levelNumber = 2;
        game.lives = 3;
        game.score = 500;
        game.playerName = "ANNE";
        PauseConsole();
    });
    EXPECT_EQ(end, ScriptEnded);
    EXPECT_EQ(s.exitCode, 0);
    std::vector<uint8_t> top = ReadFileBytes("zelvanor.top");
    // Guards the indexing below. The name is stored with its length first, so byte 0 is 4, and the
    // level takes two bytes, low one first: 50 - 1 = 49.
    ASSERT_EQ(top.size(), 260u);
    EXPECT_EQ(top[0], 4);                   // the first place is the player's
    EXPECT_EQ(top[20] | top[21] << 8, 49);  // the level before the missing one
}

}  // namespace
