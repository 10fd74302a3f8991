// The start-up: the missing mouse, the six prompts and their settings, the
// level of a typed code, and the count of background pictures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/levelstart.h"
#include "game/startup.h"
#include "game/state.h"
#include "levels/codes.h"
#include "levels/level.h"
#include "platform/script/script.h"
#include "tests/support/support.h"

namespace {

// Writes an all-zero level record under the number's file name, relative to the current directory.
// The result of mkdir is ignored, so a second call, when the directory already exists, still adds
// its file.
void WriteLevel(uint16_t number) {
    mkdir("niveaux", 0755);
    LevelRecord level{};
    uint8_t bytes[LevelRecordSize];
    LevelToBytes(level, bytes);
    WriteFileBytes(LevelFileName(number), std::vector<uint8_t>(bytes, bytes + LevelRecordSize));
}

// The title ends at the click at 0.5 s, the intro at the click at 3 s; the
// prompts are answered from 4 s on. `early` is typed during the title.
void AnswerPrompts(Script& s, const std::vector<std::string>& answers,
                   const std::string& early = "") {
    if (!early.empty()) s.At(100).Type(early);
    s.At(500).Click();
    s.At(3000).Click();
    s.At(4000);
    for (const std::string& a : answers) s.TypeLine(a);
}

// The start-up in the current directory, with a sprite sheet there.
ScriptEnd RunStartUp(Script& s) {
    // Without the sheet StartUp ends the program before the first prompt, so it is written before
    // each run.
    WriteBlankSpriteSheet();
    return s.Run(StartUp);
}

class StartUpTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetGameState(); }
    TempDir dir;
};

// An empty answer keeps the default, but text that is no number gives 0: "FAST" sets speed 0, not
// 5. A leading blank is accepted (" 7" is 7), a trailing one is not ("7 " is 0). The effect is cut
// to a byte: 300 - 256 = 44, and -1 becomes 255. Names are put in capitals and cut to eight
// characters. A lone "o" turns the sound on, the whole word "OUI" does not.
TEST_F(StartUpTest, Settings) {
    struct Case {
        std::vector<std::string> answers;
        std::string name;
        double speed;
        uint8_t effect;
        uint8_t sound;
    } cases[] = {
        {{"", "", "", "", "", ""}, "", 5, 50, 0},
        {{"zoe", "", "2.5", "300", "10", "o"}, "ZOE", 2.5, 44, 1},  // 300 keeps its low 8 bits
        {{"ABCDEFGHIJ", "", " 7", "7 ", "", "OUI"}, "ABCDEFGH", 7, 0, 0},
        {{"X", "", "FAST", "-1", "", "N"}, "X", 0, 255, 0},
    };
    for (const Case& c : cases) {
        // SetUp runs once per test, not per case, so settings of the previous case would otherwise
        // carry over.
        ResetGameState();
        Script s;
        AnswerPrompts(s, c.answers);
        ASSERT_EQ(RunStartUp(s), ScriptReturned);
        EXPECT_EQ(game.playerName, c.name);
        EXPECT_EQ(game.baseSpeed, c.speed) << c.answers[2];
        EXPECT_EQ(game.paddleEffect, c.effect) << c.answers[3];
        EXPECT_EQ(game.soundOn, c.sound) << c.answers[5];
        EXPECT_EQ(game.levelNumber, 0);
        EXPECT_TRUE(PageHasText(s.Screen(), "SENSIBILITE (25) ?"));
    }
}

TEST_F(StartUpTest, PromptsOneBelowTheOther) {
    Script s;
    AnswerPrompts(s, {"ZOE", "", "", "", "", ""});
    ASSERT_EQ(RunStartUp(s), ScriptReturned);
    const char* prompts[] = {"NOM ? ZOE",    "PASSWORD ?",         "VITESSE (5) ?",
                             "EFFET (50) ?", "SENSIBILITE (25) ?", "SON (N) ?"};
    // Rows lie ten pixels apart, from 72 to 122. Each read covers just the expected text's length,
    // so what follows it on the row is not compared.
    for (int i = 0; i < 6; ++i) {
        std::string p = prompts[i];
        EXPECT_EQ(ReadScreenText(s.Screen(), 100, 72 + 10 * i, int(p.size())), p);
    }
}

// "AB" arrives at 0.1 s, before the click at 0.5 s; if it stayed queued, it would end up in front
// of the typed name.
TEST_F(StartUpTest, KeysTypedDuringTheTitleAreDropped) {
    Script s;
    AnswerPrompts(s, {"ZOE", "", "", "", "", ""}, "AB");
    ASSERT_EQ(RunStartUp(s), ScriptReturned);
    EXPECT_EQ(game.playerName, "ZOE");
}

TEST_F(StartUpTest, ACodeChoosesItsLevelOnlyWhenTheFileIsThere) {
    for (bool present : {true, false}) {
        // A fresh directory per case: the file of level 12 from the first pass must not be found
        // in the second.
        TempDir inner;
        ResetGameState();
        WriteLevel(1);
        if (present) WriteLevel(12);
        Script s;
        AnswerPrompts(s, {"", MakeLevelCode(12), "", "", "", ""});
        ASSERT_EQ(RunStartUp(s), ScriptReturned);
        // The level before it: the level start adds one before it reads.
        EXPECT_EQ(game.levelNumber, present ? 11 : 0);
    }
}

// Counting starts at 1 and stops at the first missing number, so picture 6 does not count when 5
// is absent.
TEST_F(StartUpTest, BackgroundsCountedWithoutAGap) {
    struct Case {
        std::vector<int> pictures;
        bool inDirectory;
        uint16_t count;
    } cases[] = {
        {{1, 2, 3, 4}, true, 4}, {{1, 2, 3, 4, 6}, true, 4}, {{2, 3}, true, 0},  // no picture 1
        {{}, true, 0},           {{1, 2}, false, 2},  // no argument: the current directory
    };
    for (const Case& c : cases) {
        TempDir inner;
        ResetGameState();
        mkdir("fonds", 0755);
        // One byte is enough content, as the count depends on the files being there and not on a
        // readable picture.
        for (int n : c.pictures)
            WriteFileBytes((c.inDirectory ? "fonds/" : "") + std::string("data.") + NumberText(n),
                           std::string("x"));
        Script s;
        if (c.inDirectory) s.Arguments({"fonds"});
        AnswerPrompts(s, {"", "", "", "", "", ""});
        ASSERT_EQ(RunStartUp(s), ScriptReturned);
        EXPECT_EQ(game.backgroundCount, c.count) << c.pictures.size();
    }
}

TEST_F(StartUpTest, NoMouseEndsBeforeTheScreenChanges) {
    Script s;
    s.NoMouse();
    // ScriptEnded means that StartUp ended the program instead of returning; no answers are queued
    // because no prompt is reached.
    ASSERT_EQ(RunStartUp(s), ScriptEnded);
    EXPECT_EQ(s.exitCode, 0);
    EXPECT_EQ(s.textOutput, "Need a mouse !\n\a");
    EXPECT_FALSE(s.graphicsMode);
}

TEST_F(StartUpTest, WithoutItsSpriteSheetItSaysSoAndStopsBeforeAnyWindow) {
    Script s;
    AnswerPrompts(s, {"", "", "", "", "", ""});
    ASSERT_EQ(s.Run(StartUp), ScriptEnded);
    EXPECT_EQ(s.exitCode, 1);
    EXPECT_FALSE(s.graphicsMode);
    EXPECT_EQ(s.framesPaced, 0u);
    EXPECT_EQ(s.textOutput, "");
    // One line: what, where, and how to get it.
    const std::string& line = s.errorOutput;
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    EXPECT_EQ(line.rfind("zelvanor: briks.pcx", 0), 0u) << line;
#ifdef _WIN32
    // A player of the Windows folder has no source tree: the folder again.
    EXPECT_NE(line.find("is missing in " + dir.path + ": the data folder"), std::string::npos)
        << line;
    EXPECT_NE(line.find("unzip the whole folder zelvanor-"), std::string::npos) << line;
    EXPECT_EQ(line.find("./play"), std::string::npos) << line;
#else
    EXPECT_NE(line.find("is missing in " + dir.path + ";"), std::string::npos) << line;
    EXPECT_NE(line.find("./play"), std::string::npos) << line;
#endif
}

}  // namespace
