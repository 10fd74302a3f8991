// The high-score table: its bytes, the insertion of a game, the file kept
// safe when it cannot be written, and the table on the screen.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "display/pages.h"
#include "game/scores.h"
#include "game/state.h"
#include "platform/script/script.h"
#include "tests/support/support.h"

namespace {

ScoreEntry Entry(const std::string& name, int32_t score, uint16_t level = 1,
                 const std::string& date = "01/02/2003") {
    ScoreEntry e{};
    e.nameLength = uint8_t(name.size());
    std::memcpy(e.name, name.data(), name.size());
    e.dateLength = uint8_t(date.size());
    std::memcpy(e.date, date.data(), date.size());
    e.level = level;
    e.score = score;
    return e;
}

// Places 1 to 10 with scores 1000, 900, ..., 100.
ScoreTable Descending() {
    ScoreTable t{};
    for (int i = 0; i < 10; ++i) t.entries[i] = Entry("P" + std::to_string(i + 1), 1000 - 100 * i);
    return t;
}

std::vector<uint8_t> Bytes(const ScoreTable& t) {
    std::vector<uint8_t> b(ScoreTableSize);
    ScoreTableToBytes(t, b.data());
    return b;
}

std::string Name(const ScoreEntry& e) {
    return std::string(e.name, e.nameLength);
}
std::string DateOf(const ScoreEntry& e) {
    return std::string(e.date, e.dateLength);
}

TEST(ScoreTable, EntryBytes) {
    ScoreTable t = Descending();
    t.entries[1] = Entry("ZOE", -2, 0x1234, "05/03/1998");
    std::vector<uint8_t> b = Bytes(t);
    const uint8_t* e = b.data() + ScoreEntrySize;  // place 2
    EXPECT_EQ(e[0], 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e + 1), 3), "ZOE");
    EXPECT_EQ(e[9], 10);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e + 10), 10), "05/03/1998");
    EXPECT_EQ(e[20], 0x34);
    EXPECT_EQ(e[21], 0x12);
    for (int i = 23; i < 26; ++i) EXPECT_EQ(e[i], 0xFF);  // -2, little-endian
    EXPECT_EQ(e[22], 0xFE);

    ScoreTable back{};
    ScoreTableFromBytes(b.data(), back);
    EXPECT_EQ(Bytes(back), b);
}

TEST(ScoreTable, Insertion) {
    struct Case {
        int32_t score;
        int place;  // 0: does not enter
    } cases[] = {
        {1001, 1}, {1000, 2},  // an equal score goes below the one already there
        {750, 4},  {101, 10}, {100, 0}, {-5, 0},
    };
    for (const Case& c : cases) {
        ScoreTable t = Descending();
        ScoreEntry mine = Entry("ME", c.score);
        EXPECT_EQ(InsertScore(t, mine), c.place) << c.score;
        ScoreTable before = Descending();
        for (int i = 0; i < 10; ++i) {
            int p = i + 1;
            if (c.place == 0 || p < c.place)
                EXPECT_EQ(Name(t.entries[i]), Name(before.entries[i]));
            else if (p == c.place)
                EXPECT_EQ(Name(t.entries[i]), "ME");
            else  // moved down one place; the former tenth is gone
                EXPECT_EQ(Name(t.entries[i]), Name(before.entries[i - 1]));
        }
    }
}

// ShowScores on the scripted machine, in a fresh directory.
class ShowScoresTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetGameState();
        game.playerName = "ZOE";
        game.score = 120;
        game.levelNumber = 7;
        script.Today(5, 3, 1998);
    }
    ScriptEnd Run() {
        return script.Run([] {
            OpenVideo();
            ShowScores();
        });
    }
    TempDir dir;
    Script script;
};

TEST_F(ShowScoresTest, NoFileGivesTheDefaultTableWithTheGameOnTop) {
    script.At(100).Click();
    ASSERT_EQ(Run(), ScriptEnded);
    EXPECT_EQ(script.exitCode, 0);
    EXPECT_FALSE(script.graphicsMode);

    std::vector<uint8_t> file = ReadFileBytes("zelvanor.top");
    ASSERT_EQ(file.size(), 260u);
    ScoreTable t;
    ScoreTableFromBytes(file.data(), t);
    EXPECT_EQ(Name(t.entries[0]), "ZOE");
    EXPECT_EQ(DateOf(t.entries[0]), "05/03/1998");
    EXPECT_EQ(t.entries[0].level, 7);
    EXPECT_EQ(t.entries[0].score, 120);
    for (int i = 1; i < 10; ++i) {
        EXPECT_EQ(Name(t.entries[i]), "TAMIZO");
        EXPECT_EQ(DateOf(t.entries[i]), "17/01/1998");
        EXPECT_EQ(t.entries[i].level, 0);
        EXPECT_EQ(t.entries[i].score, 0);
    }
}

// The day and the month get a "0" in front below 10 only: a game of the
// 10th, or of October, keeps its ten characters.
TEST_F(ShowScoresTest, TheDateOfTheGameHasTwoDigitsForDayAndMonth) {
    struct Case {
        uint8_t day, month;
        uint16_t year;
        const char* date;
    };
    const Case cases[] = {
        {10, 10, 1998, "10/10/1998"},
        {9, 11, 1998, "09/11/1998"},
        {31, 12, 1998, "31/12/1998"},
        {1, 1, 2000, "01/01/2000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        TempDir caseDir;
        Script s;
        s.Today(c.day, c.month, c.year);
        s.At(100).Click();
        ASSERT_EQ(s.Run([] {
            OpenVideo();
            ShowScores();
        }),
                  ScriptEnded);
        std::vector<uint8_t> file = ReadFileBytes("zelvanor.top");
        ASSERT_EQ(file.size(), 260u);
        ScoreTable t;
        ScoreTableFromBytes(file.data(), t);
        EXPECT_EQ(DateOf(t.entries[0]), c.date);
        EXPECT_EQ(Name(t.entries[0]), "ZOE");
    }
}

TEST_F(ShowScoresTest, TheTableOnTheScreen) {
    ScoreTable t = Descending();
    t.entries[9] = Entry("", -40, 1234, "31/12/2025");
    WriteFileBytes("zelvanor.top", Bytes(t));
    game.score = 950;
    game.levelNumber = 9;
    ASSERT_EQ(Run(), ScriptStalled);  // no click: the table stays
    const uint8_t* screen = script.Screen();
    EXPECT_EQ(ReadScreenText(screen, 103, 30, 19), "TABLEAU DES SCORES.");
    struct Row {
        int place;
        const char* name;
        const char* score;
        const char* level;
        const char* date;
    } rows[] = {
        {1, "P1      ", " : 1000", "NIVEAU 001", "LE 01/02/2003"},
        {2, "ZOE     ", " : 950 ", "NIVEAU 009", "LE 05/03/1998"},
        {3, "P2      ", " : 900 ", "NIVEAU 001", "LE 01/02/2003"},
        {10, "P9      ", " : 200 ", "NIVEAU 001", "LE 01/02/2003"},
    };
    for (const Row& r : rows) {
        int y = 60 + 10 * r.place;
        EXPECT_EQ(ReadScreenText(screen, 24, y, 8), r.name) << r.place;
        EXPECT_EQ(ReadScreenText(screen, 72, y, 7), r.score) << r.place;
        EXPECT_EQ(ReadScreenText(screen, 138, y, 10), r.level) << r.place;
        EXPECT_EQ(ReadScreenText(screen, 210, y, 13), r.date) << r.place;
    }
    // The file is written before the table is shown.
    EXPECT_EQ(ReadFileBytes("zelvanor.top")[ScoreEntrySize + 22], 950 & 0xFF);
}

TEST_F(ShowScoresTest, BlankNameLevelsAndNegativeScoreOnScreen) {
    ScoreTable t = Descending();
    t.entries[0] = Entry("", -40, 1234, "31/12/2025");
    WriteFileBytes("zelvanor.top", Bytes(t));
    game.score = -100;  // does not enter
    ASSERT_EQ(Run(), ScriptStalled);
    const uint8_t* screen = script.Screen();
    EXPECT_EQ(ReadScreenText(screen, 24, 70, 8), "        ");
    EXPECT_EQ(ReadScreenText(screen, 72, 70, 6), " :  40");  // the minus is a blank cell
    EXPECT_EQ(ReadScreenText(screen, 138, 70, 11), "NIVEAU 1234");
}

TEST_F(ShowScoresTest, LengthBytesBeyondTheirFieldsShowOnlyTheField) {
    std::vector<uint8_t> bytes = Bytes(Descending());
    bytes[0] = 255;  // name length of place 1
    bytes[9] = 200;  // date length of place 1
    WriteFileBytes("zelvanor.top", bytes);
    ASSERT_EQ(Run(), ScriptStalled);
    const uint8_t* screen = script.Screen();
    EXPECT_EQ(ReadScreenText(screen, 24, 70, 9), "P1       ");
    EXPECT_EQ(ReadScreenText(screen, 210, 70, 14), "LE 01/02/2003 ");
}

TEST_F(ShowScoresTest, EqualScoreDoesNotEnterButTheFileIsRewritten) {
    ScoreTable t = Descending();
    std::vector<uint8_t> bytes = Bytes(t);
    bytes.resize(300, 0xAA);  // bytes after the first 260 are ignored
    WriteFileBytes("zelvanor.top", bytes);
    game.score = 100;  // equal to place 10
    script.At(100).Click();
    ASSERT_EQ(Run(), ScriptEnded);
    EXPECT_EQ(ReadFileBytes("zelvanor.top"), Bytes(t));
}

// A file shorter than a table is kept aside under the first free name and the
// game is recorded in a new table, as when there is no file.
TEST_F(ShowScoresTest, ShortFileIsKeptAsideAndANewTableStarted) {
    struct Case {
        size_t size;
        int alreadyKept;  // damaged files kept by earlier games
        const char* keptAs;
    };
    const Case cases[] = {
        {0, 0, "zelvanor.top.damaged"},     {1, 0, "zelvanor.top.damaged"},
        {259, 0, "zelvanor.top.damaged"},   {100, 1, "zelvanor.top.damaged.2"},
        {100, 2, "zelvanor.top.damaged.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        TempDir caseDir;
        Script s;
        s.Today(5, 3, 1998);
        std::vector<std::string> earlier;
        for (int n = 1; n <= c.alreadyKept; ++n) {
            earlier.push_back(n == 1 ? "zelvanor.top.damaged"
                                     : "zelvanor.top.damaged." + std::to_string(n));
            WriteFileBytes(earlier.back(), "earlier " + std::to_string(n));
        }
        const std::vector<uint8_t> damaged(c.size, 7);
        WriteFileBytes("zelvanor.top", damaged);
        s.At(100).Click();
        ASSERT_EQ(s.Run([] {
            OpenVideo();
            ShowScores();
        }),
                  ScriptEnded);
        EXPECT_EQ(s.exitCode, 0);
        EXPECT_EQ(ReadFileBytes(c.keptAs), damaged);
        EXPECT_TRUE(FileExists(c.keptAs));
        for (int n = 1; n <= c.alreadyKept; ++n)
            EXPECT_EQ(ReadFileText(earlier[size_t(n - 1)]), "earlier " + std::to_string(n));
        EXPECT_NE(s.errorOutput.find(std::string("kept as \"") + c.keptAs + "\""),
                  std::string::npos)
            << s.errorOutput;
        ScoreTable expected;
        expected.entries[0] = Entry("ZOE", 120, 7, "05/03/1998");
        for (int i = 1; i < 10; ++i) expected.entries[i] = Entry("TAMIZO", 0, 0, "17/01/1998");
        EXPECT_EQ(ReadFileBytes("zelvanor.top"), Bytes(expected));
    }
}

// With every name for a damaged file taken, the game ends with the error and
// the damaged file stays where it is.
TEST_F(ShowScoresTest, ShortFileThatCannotBeKeptEndsWithTheError) {
    for (int n = 1; n <= 99; ++n)
        WriteFileBytes(
            n == 1 ? "zelvanor.top.damaged" : "zelvanor.top.damaged." + std::to_string(n), "x");
    WriteFileBytes("zelvanor.top", std::vector<uint8_t>(100, 7));
    script.At(100).Click();
    ASSERT_EQ(Run(), ScriptEnded);
    EXPECT_EQ(script.exitCode, IoFileExists);
    EXPECT_NE(script.errorOutput.find("error 80 renaming \"zelvanor.top\""), std::string::npos);
    EXPECT_EQ(ReadFileBytes("zelvanor.top"), std::vector<uint8_t>(100, 7));
    EXPECT_FALSE(FileExists("zelvanor.top.damaged.100"));
    EXPECT_FALSE(PageHasText(script.Screen(), "TABLEAU"));
}

#ifndef _WIN32
// A file-size limit (POSIX) makes the write fail.
TEST_F(ShowScoresTest, FailedWriteEndsWithTheOldTableIntact) {
    std::vector<uint8_t> old = Bytes(Descending());
    WriteFileBytes("zelvanor.top", old);
    game.score = 5000;
    script.At(100).Click();
    // A file-size limit below one table: the write fails as on a full disk.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 100;
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ScriptEnd end = Run();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    ASSERT_EQ(end, ScriptEnded);
    EXPECT_NE(script.exitCode, 0);
    EXPECT_EQ(ReadFileBytes("zelvanor.top"), old);
    int files = 0;
    for (auto& entry : std::filesystem::directory_iterator(dir.path)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);  // no temporary left behind
}
#endif

// A player who keeps the table elsewhere through a link, readable by the
// group only, finds the link and the bits as they were after a game.
#ifndef _WIN32
// Symbolic links are a POSIX matter: Windows gives them to administrators only.
TEST_F(ShowScoresTest, ALinkedTableStaysLinkedWithItsBits) {
    std::filesystem::create_directory("saves");
    WriteFileBytes("saves/zelvanor.top", Bytes(Descending()));
    chmod("saves/zelvanor.top", 0640);
    std::filesystem::create_symlink("saves/zelvanor.top", "zelvanor.top");
    game.score = 5000;
    script.At(100).Click();
    ASSERT_EQ(Run(), ScriptEnded);
    EXPECT_EQ(script.exitCode, 0);
    EXPECT_TRUE(std::filesystem::is_symlink("zelvanor.top"));
    std::vector<uint8_t> file = ReadFileBytes("saves/zelvanor.top");
    ASSERT_EQ(file.size(), 260u);
    ScoreTable t;
    ScoreTableFromBytes(file.data(), t);
    EXPECT_EQ(t.entries[0].score, 5000);
    struct stat info;
    ASSERT_EQ(stat("saves/zelvanor.top", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}
#endif

TEST_F(ShowScoresTest, OnlyANewLeftPressClosesTheTable) {
    // The left button is still held from the previous screen, then both buttons
    // are pressed together: neither closes the table.
    script.Buttons(1).At(500).Buttons(0).At(1000).Buttons(3).At(1200).Buttons(0);
    ASSERT_EQ(Run(), ScriptStalled);
    EXPECT_TRUE(PageHasText(script.Screen(), "TABLEAU DES SCORES."));
}

}  // namespace
