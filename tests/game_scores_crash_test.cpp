// The score file against crashes: killed at random moments while it saves, the
// game leaves the old table or the new one, never a broken one, and no
// temporary files pile up; on a full disk the old table survives, the game
// ends with error 101 and nothing half-written is left.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "display/pages.h"
#include "game/scores.h"
#include "game/state.h"
#include "platform/script/script.h"
#include "tests/support/crash.h"
#include "tests/support/support.h"

namespace {

// The table after k games, the j-th of them scoring 10 j at level j: each
// enters at place 1, so the table holds games k down to k - 9 and then the
// default entries.
std::vector<uint8_t> TableAfter(uint32_t k) {
    ScoreTable table;
    DefaultScoreTable(table);
    for (uint32_t j = k > 10 ? k - 9 : 1; j <= k; ++j) {
        ScoreEntry entry{};
        entry.nameLength = 3;
        std::memcpy(entry.name, "ZOE", 3);
        entry.dateLength = 10;
        std::memcpy(entry.date, "05/03/1998", 10);
        entry.level = uint16_t(j);
        entry.score = int32_t(10 * j);
        InsertScore(table, entry);
    }
    std::vector<uint8_t> bytes(ScoreTableSize);
    ScoreTableToBytes(table, bytes.data());
    return bytes;
}

// The number of games the file holds, from its place 1.
uint32_t GamesIn(const std::vector<uint8_t>& bytes) {
    if (bytes.size() != size_t(ScoreTableSize)) return 0;
    int32_t score;
    std::memcpy(&score, bytes.data() + 22, 4);
    return uint32_t(score / 10);
}

// One finished game: the table is loaded, the game put in, the file saved.
ScriptEnd PlayOneGame(uint32_t k, std::string* errors = nullptr, int* exitCode = nullptr) {
    Script script;
    script.Today(5, 3, 1998).At(100).Click();
    ScriptEnd end = script.Run([k] {
        OpenVideo();
        ResetGameState();
        game.playerName = "ZOE";
        game.score = int32_t(10 * k);
        game.levelNumber = uint16_t(k);
        ShowScores();
    });
    if (errors) *errors = script.errorOutput;
    if (exitCode) *exitCode = script.exitCode;
    return end;
}

bool IsScoreFile(const std::string& name) {
    return name == "zelvanor.top";
}

}  // namespace

TEST(ScoreFileCrash, KilledWhileSavingLeavesTheOldOrTheNewTable) {
    TempDir dir;
    std::mt19937 random(11);
    // Kills fall anywhere in the first few saves of each writer.
    const int saveUs = WriteTimeUs([] { PlayOneGame(0); });
    std::filesystem::remove("zelvanor.top");
    for (int trial = 0; trial < 150; ++trial) {
        KillWhileWriting(
            [] {
                for (;;) {
                    std::vector<uint8_t> now = ReadFileBytes("zelvanor.top");
                    PlayOneGame(now.empty() ? 1 : GamesIn(now) + 1);
                }
            },
            random, 4 * saveUs);
        const std::vector<uint8_t> bytes = ReadFileBytes("zelvanor.top");
        if (bytes.empty()) {
            ASSERT_FALSE(FileExists("zelvanor.top")) << "an empty score file, trial " << trial;
            continue;
        }
        ASSERT_EQ(bytes.size(), size_t(ScoreTableSize)) << "a broken table, trial " << trial;
        ASSERT_EQ(bytes, TableAfter(GamesIn(bytes))) << "a broken table, trial " << trial;
        // A save killed half-way may leave its temporary file, which the next
        // save removes: never more than one.
        ASSERT_LE(OtherNames(".", IsScoreFile).size(), 1u) << "trial " << trial;
    }
    // Kills fall at random: on a busy machine few saves finish, but some must,
    // or no kill fell in the middle of one.
    EXPECT_GT(GamesIn(ReadFileBytes("zelvanor.top")), 2u) << "the writers were killed too soon";
}

TEST(ScoreFileCrash, AFullDiskKeepsTheOldTable) {
    TempDir dir;
    std::filesystem::create_directory("disk");
    const std::vector<uint8_t> old = TableAfter(12);
    auto verdict = OnSmallDisk("disk", 64 * 1024, [&]() -> std::string {
        std::filesystem::current_path("disk");
        WriteFileBytes("zelvanor.top", old);
        FillDisk("filler");
        std::string errors;
        int exitCode = -1;
        PlayOneGame(13, &errors, &exitCode);
        if (exitCode != IoWriteError) return "exit code " + std::to_string(exitCode);
        if (errors.find("error 101 writing \"zelvanor.top\"") == std::string::npos)
            return "no clear error: " + errors;
        if (ReadFileBytes("zelvanor.top") != old) return "the old table is gone";
        auto others = OtherNames(
            ".", [](const std::string& n) { return n == "zelvanor.top" || n == "filler"; });
        if (!others.empty()) return "left behind: " + others.front();
        return {};
    });
    if (!verdict) GTEST_SKIP() << "no private mount on this machine";
    EXPECT_EQ(*verdict, "");
}
