// The game's last games kept as recordings in parties/: a game kept however
// it ends (the program's own end, the window closed), a run that never
// reached a level not kept, only the newest ten left, a kept game that
// replays to its end without writing anything, and a full disk that costs
// that game alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/state.h"
#include "levels/codes.h"
#include "platform/pc/pc.h"
#include "platform/platform.h"
#include "platform/record/recording.h"
#include "platform/record/session.h"
#include "platform/script/script.h"
#ifndef _WIN32
#include "tests/support/crash.h"
#endif
#include "tests/support/support.h"
#include "tests/whole_game.h"

namespace {

namespace fs = std::filesystem;

// What the run said on stderr beyond the pictures the test leaves out.
std::string Told(const std::string& errors) {
    std::string told;
    for (size_t start = 0; start < errors.size();) {
        size_t end = errors.find('\n', start);
        end = end == std::string::npos ? errors.size() : end + 1;
        const std::string line = errors.substr(start, end - start);
        if (line.rfind("zelvanor: cannot read the picture", 0) != 0) told += line;
        start = end;
    }
    return told;
}

std::vector<std::string> Kept() {
    std::vector<std::string> names;
    if (!fs::is_directory(KeptGamesDirectory)) return names;
    for (const auto& entry : fs::directory_iterator(KeptGamesDirectory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string KeptFile(int number) {
    char name[40];
    std::snprintf(name, sizeof name, "%s/partie-%06d.zrec", KeptGamesDirectory, number);
    return name;
}

// How a run ends: the game to its score table, or the window closed at the
// title, at the prompts (a level code answered) or in play.
enum Ending { EndsAtTable, ClosedAtTitle, ClosedAtPrompts, ClosedInPlay };

struct KeptRun {
    ScriptEnd end;
    int exitCode;
    std::string errors;
};

// One run of the game, kept as the desktop keeps it.
KeptRun PlayKept(Ending ending) {
    ResetGameState();
    std::string error;
    EXPECT_TRUE(
        BeginKeptGame(KeptGamesDirectory, "zelvanor", ZELVANOR_VERSION, 70, KeptGames, error))
        << error;
    Script s;
    if (ending == ClosedAtPrompts) {
        s.At(500).Click();
        s.At(3000).Click();
        s.At(4000).TypeLine("ZOE");
        s.TypeLine(MakeLevelCode(2));
    } else {
        WholeGame(s);
    }
    // The player's hand closes the window.
    s.hand = [&](Script::HandMoment) {
        const bool close = (ending == ClosedAtTitle && s.nowMs > 200) ||
                           (ending == ClosedAtPrompts && s.nowMs > 5000) ||
                           (ending == ClosedInPlay && game.levelNumber == 1 && s.nowMs > 12000);
        if (close) HandClosedWindow();
        return true;
    };
    const ScriptEnd end = s.Run([] { RunGame(); });
    fs::remove("zelvanor.top");
    return {end, s.exitCode, Told(s.errorOutput)};
}

class KeptGamesTest : public testing::Test {
  protected:
    void SetUp() override {
        TwoLevels();
        WriteBlankSpriteSheet();
    }
    TempDir dir;
};

TEST_F(KeptGamesTest, EachGameIsKeptHoweverItEndsAndReplays) {
    struct Case {
        const char* what;
        Ending ending;
        bool kept;
        EndHow how;
    };
    const Case cases[] = {
        {"to the score table", EndsAtTable, true, EndByProgram},
        {"the window closed in play", ClosedInPlay, true, EndByWindow},
        {"the window closed at the title", ClosedAtTitle, false, EndByWindow},
        {"the window closed at the prompts", ClosedAtPrompts, false, EndByWindow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(KeptGamesDirectory);
        const KeptRun run = PlayKept(c.ending);
        EXPECT_EQ(run.end, ScriptEnded);
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_EQ(run.errors, "");
        if (!c.kept) {
            EXPECT_EQ(Kept(), std::vector<std::string>{}) << "nothing, not even a temporary";
            continue;
        }
        ASSERT_EQ(Kept(), std::vector<std::string>{"partie-000001.zrec"});
        const std::vector<uint8_t> bytes = ReadFileBytes(KeptFile(1));
        Recording recording;
        std::string error;
        ASSERT_TRUE(ParseRecording(bytes.data(), bytes.size(), recording, error)) << error;
        EXPECT_EQ(recording.end.how, c.how);
        EXPECT_GE(recording.end.level, 1);

        // Played back, it reaches the same end and writes nothing, kept games included.
        const auto before = FilesHere();
        ResetGameState();
        ASSERT_TRUE(BeginReplay(KeptFile(1), "zelvanor", false, error)) << error;
        Script replay;
        replay.TimeLimitMs(1e12);
        EXPECT_EQ(replay.Run([] { RunGame(); }), ScriptEnded);
        EXPECT_EQ(replay.exitCode, 0) << Told(replay.errorOutput);
        EXPECT_EQ(FilesHere(), before);
    }
}

// Ten kept, then one more: the oldest goes, the numbers go on; other files
// in the directory are the player's and stay.
TEST_F(KeptGamesTest, OnlyTheNewestTenStay) {
    fs::create_directory(KeptGamesDirectory);
    for (int number = 3; number <= 12; ++number) WriteFileBytes(KeptFile(number), std::string("x"));
    WriteFileBytes(std::string(KeptGamesDirectory) + "/mine.zrec", std::string("mine"));
    WriteFileBytes(std::string(KeptGamesDirectory) + "/partie-7.txt", std::string("mine"));
    // Too long a number to be one of ours (it would not fit).
    const std::string huge = "partie-99999999999999999999.zrec";
    WriteFileBytes(std::string(KeptGamesDirectory) + "/" + huge, std::string("mine"));
    const KeptRun run = PlayKept(EndsAtTable);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    std::vector<std::string> expected{"mine.zrec", "partie-7.txt", huge};
    for (int number = 4; number <= 13; ++number)
        expected.push_back(fs::path(KeptFile(number)).filename().string());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Kept(), expected);
    EXPECT_GT(ReadFileBytes(KeptFile(13)).size(), 100u);
}

#ifndef _WIN32
// A private tmpfs is a Linux mount.
// A full disk: this game is not kept, said in one line; the game still ends
// as it would, and the kept games and the directory are as they were.
TEST(KeptGamesCrash, AFullDiskCostsThisGameAlone) {
    TempDir dir;
    fs::create_directory("disk");
    auto verdict = OnSmallDisk("disk", 512 * 1024, [&]() -> std::string {
        fs::current_path("disk");
        TwoLevels();
        WriteBlankSpriteSheet();
        fs::create_directory(KeptGamesDirectory);
        for (int number = 1; number <= KeptGames; ++number)
            WriteFileBytes(KeptFile(number), std::string("kept"));
        const auto before = Kept();
        FillDisk("filler");
        const KeptRun run = PlayKept(ClosedInPlay);
        if (run.end != ScriptEnded || run.exitCode != 0)
            return "the game ended with " + std::to_string(run.exitCode) + ": " + run.errors;
        if (run.errors.find("cannot keep this game in parties/") == std::string::npos ||
            std::count(run.errors.begin(), run.errors.end(), '\n') != 1)
            return "not one clear line: " + run.errors;
        if (Kept() != before) return "the kept games changed";
        for (int number = 1; number <= KeptGames; ++number)
            if (ReadFileBytes(KeptFile(number)) != std::vector<uint8_t>{'k', 'e', 'p', 't'})
                return "a kept game changed";
        return {};
    });
    if (!verdict) GTEST_SKIP() << "no private mount on this machine";
    EXPECT_EQ(*verdict, "");
}
#endif

}  // namespace
