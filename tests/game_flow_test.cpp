// Whole games on the scripted machine: from the prompts through the level
// titles, serves, lost balls and time up to the score table and its file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/pages.h"
#include "game/game.h"
#include "game/levelstart.h"
#include "game/scores.h"
#include "game/serve.h"
#include "game/state.h"
#include "levels/codes.h"
#include "levels/level.h"
#include "platform/script/script.h"
#include "play_fixture.h"
#include "tests/support/support.h"

namespace {

// A level with a row of solid bricks at row 10 and, when plainColumn is a
// column, one plain brick of 30 points there. A ball launched from the paddle
// at x 20 meets the solid row and falls far to the right; one launched from
// x 180 breaks a plain brick in column 12.
void WriteLevel(uint16_t number, const std::string& name, uint16_t timeLimit, int plainColumn,
                uint8_t nameLength = 0) {
    mkdir("niveaux", 0755);
    LevelRecord level{};
    SetLevelName(level, name);
    level.timeLimit = timeLimit;
    for (int c = 0; c < FieldColumns; ++c) Cell(level, c, 10) = BrickSolid;
    if (plainColumn >= 0) Cell(level, plainColumn, 10) = 3;
    uint8_t bytes[LevelRecordSize];
    LevelToBytes(level, bytes);
    if (nameLength) bytes[0] = nameLength;
    WriteFileBytes(LevelFileName(number), std::vector<uint8_t>(bytes, bytes + LevelRecordSize));
}

// The clicks of the game after the prompts, three seconds apart.
double ClickTime(int n) {
    return 6000 + 3000 * (n - 1);
}

// The title (ended at 0.5 s), the intro (3 s), the six prompts from 4 s: the
// name ZOE, then `code`, then Enter for the settings.
void Prompts(Script& s, const std::string& code = "") {
    s.Today(5, 3, 1998);
    s.At(500).Click();
    s.At(3000).Click();
    s.At(4000).TypeLine("ZOE").TypeLine(code);
    for (int i = 0; i < 4; ++i) s.TypeLine("");
}

// The first `count` clicks: the pointer is at x 20 for the first launch (the
// third click), moves far right once the ball is off, and is at x 180 for the
// second launch (the fifth click).
void Clicks(Script& s, int count) {
    s.At(5000).Mouse(20, 190);
    s.At(ClickTime(3) + 200).Mouse(300, 190);
    s.At(ClickTime(5) - 1000).Mouse(180, 190);
    for (int n = 1; n <= count; ++n) s.At(ClickTime(n)).Click();
}

ScriptEnd Play(Script& s) {
    ResetGameState();
    WriteBlankSpriteSheet();
    return s.Run([] { RunGame(); });
}

ScoreTable ScoreFile() {
    std::vector<uint8_t> bytes = ReadFileBytes("zelvanor.top");
    EXPECT_EQ(bytes.size(), 260u);
    ScoreTable table{};
    if (bytes.size() == 260) ScoreTableFromBytes(bytes.data(), table);
    return table;
}

std::string Name(const ScoreEntry& e) {
    return std::string(e.name, e.nameLength);
}
std::string DateOf(const ScoreEntry& e) {
    return std::string(e.date, e.dateLength);
}

// Level 1 (100 seconds) with one plain brick in column 12, level 2 with no
// time at all and one plain brick in column 0, out of the ball's way.
void TwoLevels() {
    WriteLevel(1, "PREMIER NIVEAU", 100, 12);
    WriteLevel(2, "DEUX", 0, 0);
}

// The game stopped at each of its screens in turn: given only the first n
// clicks, it waits at the screen that the next click would end.
TEST(WholeGame, ScreensInTurn) {
    struct Case {
        int clicks;
        int x, y;
        std::string text;
        uint8_t lives;
        int32_t score;
    } cases[] = {
        {1, 139, 97, "READY ?", 3, 0},
        {3, 115, 97, "PLUS DE BALLE !", 2, 0},  // the first ball met only solid bricks
        {5, 130, 90, "NIVEAU 002", 2, 30},      // the plain brick was the last to destroy
        {8, 133, 97, "TIME UP !", 1, 30},       // level 2 has no time: up after one pass
        {10, 124, 97, "GAME OVER...", 0, 30},   // replaces the second "TIME UP !" at once
        {11, 103, 30, "TABLEAU DES SCORES.", 0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TempDir dir;
        TwoLevels();
        Script s;
        Prompts(s);
        Clicks(s, c.clicks);
        ASSERT_EQ(Play(s), ScriptStalled);
        EXPECT_EQ(ReadScreenText(s.Screen(), c.x, c.y, int(c.text.size())), c.text);
        EXPECT_EQ(game.lives, c.lives);
        EXPECT_EQ(game.score, c.score);
    }
}

TEST(WholeGame, EndsInTheScoreFile) {
    TempDir dir;
    TwoLevels();
    Script s;
    Prompts(s);
    Clicks(s, 12);
    ASSERT_EQ(Play(s), ScriptEnded);
    EXPECT_EQ(s.exitCode, 0);
    EXPECT_FALSE(s.graphicsMode);
    ScoreTable t = ScoreFile();
    EXPECT_EQ(Name(t.entries[0]), "ZOE");
    EXPECT_EQ(DateOf(t.entries[0]), "05/03/1998");
    EXPECT_EQ(t.entries[0].level, 2);  // the level being played at the game over
    EXPECT_EQ(t.entries[0].score, 30);
    for (int i = 1; i < 10; ++i) {
        EXPECT_EQ(Name(t.entries[i]), "TAMIZO");
        EXPECT_EQ(DateOf(t.entries[i]), "17/01/1998");
        EXPECT_EQ(t.entries[i].level, 0);
        EXPECT_EQ(t.entries[i].score, 0);
    }
}

TEST(LevelTitle, NumberNameAndCode) {
    const std::string wide(50, 'W');
    struct Case {
        std::string code;    // typed at the prompt
        uint8_t nameLength;  // written as level 1's length byte; 0: the name's own
        std::string level;   // shown
        std::string name;    // shown, centred
    } cases[] = {
        {"", 0, "001", "PREMIER NIVEAU"},
        {MakeLevelCode(2), 0, "002", "DEUX"},
        {MakeLevelCode(9), 0, "001", "PREMIER NIVEAU"},  // no file for level 9
        // A length byte beyond the 50 bytes of the name shows those 50.
        {"", 200, "001", wide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level + " " + c.name);
        TempDir dir;
        WriteLevel(1, c.nameLength ? wide : "PREMIER NIVEAU", 100, 12, c.nameLength);
        WriteLevel(2, "DEUX", 0, 0);
        Script s;
        Prompts(s, c.code);
        ASSERT_EQ(Play(s), ScriptStalled);
        const uint8_t* screen = s.Screen();
        uint16_t number = uint16_t(std::stoi(c.level));
        EXPECT_EQ(ReadScreenText(screen, 130, 90, 10), "NIVEAU " + c.level);
        int nameX = 160 - 3 * int(c.name.size());
        EXPECT_EQ(ReadScreenText(screen, nameX, 100, int(c.name.size()) + 1), c.name + " ");
        EXPECT_EQ(ReadScreenText(screen, 118, 110, 15), "PASSWORD : " + MakeLevelCode(number));
        EXPECT_EQ(game.levelCode, MakeLevelCode(number));
    }
}

// The times the player's manual gives for the speed prompt: a served ball
// from the launch to its bounce off the top line, at the default 70 frames a
// second. A change to the serve, the pacing or the speed's meaning shows here.
TEST(ManualFigures, ServedBallReachesTheTopLine) {
    struct Case {
        std::string speed;  // typed at "VITESSE (5) ? "
        double seconds;     // as the manual says it
    } cases[] = {{"", 0.6}, {"3", 1.1}, {"2", 1.6}};
    for (const Case& c : cases) {
        SCOPED_TRACE("speed '" + c.speed + "'");
        TempDir dir;
        mkdir("niveaux", 0755);
        LevelRecord open{};  // one brick far left, out of the ball's way
        SetLevelName(open, "OUVERT");
        open.timeLimit = 100;
        Cell(open, 0, 5) = 1;
        uint8_t bytes[LevelRecordSize];
        LevelToBytes(open, bytes);
        WriteFileBytes(LevelFileName(1), std::vector<uint8_t>(bytes, bytes + LevelRecordSize));
        Script s;
        s.At(500).Click();
        s.At(3000).Click();
        s.At(4000).TypeLine("ZOE").TypeLine("").TypeLine(c.speed);
        for (int i = 0; i < 3; ++i) s.TypeLine("");
        s.At(5000).Mouse(300, 190);
        for (int n = 1; n <= 3; ++n) s.At(ClickTime(n)).Click();  // title, READY ?, launch
        uint64_t launched = 0, bounced = 0;
        s.onFrame = [&](uint64_t frame) {
            const Ball& ball = game.balls[1];
            if (launched == 0 && ball.angle == 220 && ball.speed > 0) launched = frame;
            if (launched != 0 && ball.angle < 128) {
                bounced = frame;
                return false;
            }
            return true;
        };
        Play(s);
        ASSERT_NE(bounced, 0u);
        const double seconds = double(bounced - launched + 1) / 70.0;
        EXPECT_NEAR(seconds, c.seconds, 0.05);
    }
}

TEST(GameEnds, EscInPlayGoesToTheScoreTable) {
    TempDir dir;
    TwoLevels();
    Script s;
    Prompts(s);
    Clicks(s, 3);
    s.At(ClickTime(3) + 100).EscDown().After(100).EscUp();
    s.At(ClickTime(5)).Click();
    ASSERT_EQ(Play(s), ScriptEnded);
    EXPECT_EQ(s.exitCode, 0);
    ScoreEntry first = ScoreFile().entries[0];
    EXPECT_EQ(Name(first), "TAMIZO");  // a score of 0 does not enter
    EXPECT_EQ(game.levelNumber, 1);
    EXPECT_EQ(game.lives, 3);
}

TEST(GameEnds, NoLevelFileAtAllIsWonAtLevelZero) {
    for (int clicks : {0, 2}) {
        TempDir dir;
        // A table of negative scores, so that the game's 0 enters at place 1.
        ScoreTable old{};
        for (ScoreEntry& e : old.entries) e.score = -1;
        std::vector<uint8_t> bytes(260);
        ScoreTableToBytes(old, bytes.data());
        WriteFileBytes("zelvanor.top", bytes);
        Script s;
        Prompts(s);
        for (int n = 1; n <= clicks; ++n) s.At(ClickTime(n)).Click();
        if (clicks == 0) {
            ASSERT_EQ(Play(s), ScriptStalled);
            EXPECT_EQ(ReadScreenText(s.Screen(), 139, 97, 7), "BRAVO !");
        } else {
            ASSERT_EQ(Play(s), ScriptEnded);
            ScoreEntry first = ScoreFile().entries[0];
            EXPECT_EQ(Name(first), "ZOE");
            EXPECT_EQ(first.level, 0);
            EXPECT_EQ(first.score, 0);
        }
    }
}

TEST(GameEnds, TheLastLevelFinishedIsWonAndRecorded) {
    TempDir dir;
    WriteLevel(1, "SEUL", 100, 12);
    Script s;
    Prompts(s);
    // Title of level 1, READY, a launch from x 180 that breaks the only
    // brick, "BRAVO !", the table.
    s.At(5000).Mouse(180, 190);
    for (int n = 1; n <= 5; ++n) s.At(ClickTime(n)).Click();
    ASSERT_EQ(Play(s), ScriptEnded);
    EXPECT_EQ(s.exitCode, 0);
    ScoreEntry first = ScoreFile().entries[0];
    EXPECT_EQ(Name(first), "ZOE");
    EXPECT_EQ(first.level, 1);
    EXPECT_EQ(first.score, 30);
}

TEST(GameEnds, ALevelWithNothingToDestroyIsServedOnceThenTheNextStarts) {
    TempDir dir;
    WriteLevel(1, "MURS", 100, -1);  // solid bricks only
    Script s;
    Prompts(s);
    for (int n = 1; n <= 3; ++n) s.At(ClickTime(n)).Click();  // title, READY, launch
    ASSERT_EQ(Play(s), ScriptStalled);
    EXPECT_EQ(ReadScreenText(s.Screen(), 139, 97, 7), "BRAVO !");  // no level 2
    EXPECT_EQ(game.lives, 3);
}

TEST(GameEnds, AShortLevelFileEndsWithAReadError) {
    TempDir dir;
    mkdir("niveaux", 0755);
    WriteFileBytes(LevelFileName(1), std::vector<uint8_t>(100, 1));
    Script s;
    Prompts(s);
    ASSERT_EQ(Play(s), ScriptEnded);
    EXPECT_EQ(s.exitCode, 100);
}

TEST(LevelStart, BackgroundPicturesInTurn) {
    TempDir dir;
    for (uint16_t n = 1; n <= 5; ++n) WriteLevel(n, "L", 100, 0);
    mkdir("fonds", 0755);
    std::vector<uint8_t> pixels(64000), palette(768, 0);
    for (int k = 1; k <= 3; ++k) {
        std::fill(pixels.begin(), pixels.end(), uint8_t(k - 1));
        palette[0] = uint8_t(40 * k);  // red of the picture's colour 0
        WritePcx("fonds/data." + NumberText(uint16_t(k)), pixels.data(), palette.data());
    }
    for (int counted : {3, 0}) {
        SCOPED_TRACE(counted);
        Script s;
        s.Arguments({"fonds"});
        for (int n = 0; n < 5; ++n) s.At(100 + 200 * n).Click();
        std::vector<int> numbers, shown, red;
        ResetGameState();
        s.Run([&] {
            OpenVideo();
            game.backgroundCount = uint16_t(counted);
            for (int n = 0; n < 5; ++n) {
                std::fill(PageMemory(PageBackground), PageMemory(PageBackground) + PageSize, 7);
                LoadNextLevel();
                numbers.push_back(game.backgroundNumber);
                shown.push_back(PageMemory(PageBackground)[12345]);
                uint8_t r, g, b;
                GetDacEntry(40, r, g, b);
                red.push_back(r);
            }
        });
        if (counted == 3) {
            EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 1, 2}));
            // The picture's colours become entries 40 onwards.
            EXPECT_EQ(shown, (std::vector<int>{40, 41, 42, 40, 41}));
            EXPECT_EQ(red, (std::vector<int>{10, 20, 30, 10, 20}));  // 40 k, in 6 bits
        } else {
            EXPECT_EQ(shown, (std::vector<int>{0, 0, 0, 0, 0}));  // played on black
        }
        EXPECT_EQ(game.levelNumber, 5);
        EXPECT_EQ(game.bricksLeft, 1);
    }
}

// The picture of a level counts in 16 bits, as the level number does: past
// level 256 the pictures go on in turn.
TEST(LevelStart, PicturesInTurnPastLevel256) {
    struct Case {
        uint16_t level;
        uint16_t picture;  // of three
    };
    const Case cases[] = {{256, 1}, {257, 2}, {258, 3}, {513, 3}};
    TempDir dir;
    mkdir("fonds", 0755);
    std::vector<uint8_t> pixels(64000), palette(768, 0);
    for (int k = 1; k <= 3; ++k) {
        std::fill(pixels.begin(), pixels.end(), uint8_t(k - 1));
        WritePcx("fonds/data." + NumberText(uint16_t(k)), pixels.data(), palette.data());
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        WriteLevel(c.level, "L", 100, 0);
        Script s;
        s.Arguments({"fonds"});
        s.At(100).Click();
        ResetGameState();
        uint8_t shown = 0;
        s.Run([&] {
            OpenVideo();
            game.backgroundCount = 3;
            game.levelNumber = uint16_t(c.level - 1);
            LoadNextLevel();
            shown = PageMemory(PageBackground)[12345];
        });
        EXPECT_EQ(game.levelNumber, c.level);
        EXPECT_EQ(game.backgroundNumber, c.picture);
        EXPECT_EQ(shown, 40 + c.picture - 1);
    }
}

// In a pass the capsules fall before the paddle follows the hand: a capsule
// reaching the paddle is caught where the paddle was, though the hand has
// already moved it far away.
TEST(Pass, ACapsuleIsCaughtWhereThePaddleWasBeforeItMoves) {
    struct Case {
        const char* what;
        uint16_t handX;
        uint16_t capsuleX;
        bool caught;
    };
    const Case cases[] = {
        {"the hand moves the paddle away", 20, 153, true},
        {"the hand brings the paddle under it", 20, 20, false},
        {"the paddle stays under it", 150, 153, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script s;
        s.Mouse(c.handX, 190);
        RunOnPlayfield(s, [&] {
            game.bricksLeft = 1;
            game.balls[1] = MakeBall(50, 100, 64, 1);  // far from the paddle and the capsule
            game.ballCount = 1;
            StartLevelClock(100);
            ASSERT_EQ(game.paddleX, 150);
            // A life capsule (13 x 6) one step above the paddle's line.
            game.capsules[1] = Capsule{c.capsuleX, 182, 2.5, 13, 6, CapsuleLife, 1};
            EXPECT_TRUE(PlayPass());
            EXPECT_EQ(game.paddleX, c.handX);
            EXPECT_EQ(game.lives, c.caught ? 4 : 3);
            EXPECT_EQ(game.capsules[1].active, c.caught ? 0 : 1);
        });
        EXPECT_EQ(TonesAt(s, CatchTone), c.caught ? 1 : 0);
    }
}

// One pass on a field with a brick left (no level start): three balls falling,
// the middle one about to be lost. The ball that closes up into its slot is
// still moved in that pass, and every ball moves exactly once.
TEST(Pass, ALostBallLeavesEveryOtherBallMovedOnce) {
    Script s;
    s.Mouse(600, 190);  // the paddle far right, under none of the balls
    RunOnPlayfield(s, [] {
        game.bricksLeft = 1;
        game.balls[1] = MakeBall(50, 100, 64, 2);
        game.balls[2] = MakeBall(100, 190, 64, 5);  // its next step passes the bottom
        game.balls[3] = MakeBall(200, 100, 64, 2);
        game.ballCount = 3;
        StartLevelClock(100);
        EXPECT_TRUE(PlayPass());
    });
    EXPECT_EQ(game.ballCount, 2);
    EXPECT_EQ(game.balls[1].x, 50);
    EXPECT_EQ(game.balls[1].y, 102);
    EXPECT_EQ(game.balls[2].x, 200);
    EXPECT_EQ(game.balls[2].y, 102);
}

// What a pass leads to: a lost last ball costs a life at the top of the next
// pass, time up at the end of the same pass (once, even with the last ball
// lost in it), and a frozen clock keeps its time however late the deadline.
TEST(Pass, LostBallTimeUpAndFrozenClock) {
    struct Case {
        const char* what;
        bool ballLost;
        int32_t limit;  // the clock started with this many seconds
        bool frozen;
        int passes;
        bool clicks;          // the serve's two clicks are given
        const char* message;  // shown on the screen at the end, or nullptr
        uint8_t lives;
        uint8_t ballCount;
    } cases[] = {
        {"lost ball", true, 100, false, 2, false, "PLUS DE BALLE !", 2, 0},
        {"time up", false, 0, false, 1, false, "TIME UP !", 2, 1},
        {"both in one pass", true, -5, false, 1, false, "TIME UP !", 2, 0},
        // The serve puts a ball back: the next pass finds one and costs nothing.
        {"both, then the next pass", true, 0, false, 2, true, nullptr, 2, 1},
        {"frozen clock", false, -50, true, 2, false, nullptr, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script s;
        s.Mouse(600, 190);
        if (c.clicks) s.At(1000).Click().At(2000).Click();
        ScriptEnd end = s.Run([&] {
            OpenPlayfield();
            game.bricksLeft = 1;
            game.level.timeLimit = 100;
            game.balls[1] = c.ballLost ? MakeBall(100, 190, 64, 5) : MakeBall(50, 100, 64, 1);
            game.ballCount = 1;
            StartLevelClock(c.limit);
            game.timeLeft = 7;
            game.clockFrozen = c.frozen;
            for (int n = 0; n < c.passes; ++n) PlayPass();
        });
        EXPECT_EQ(end, c.message ? ScriptStalled : ScriptReturned);
        if (c.message) {
            std::string m = c.message;
            EXPECT_EQ(ReadScreenText(s.Screen(), 160 - 3 * int(m.size()), 97, int(m.size())), m);
        }
        EXPECT_EQ(game.lives, c.lives);
        EXPECT_EQ(game.ballCount, c.ballCount);
        if (c.frozen) {
            EXPECT_EQ(game.timeLeft, 7);
        }
    }
}

}  // namespace
