// The level text form and the level tool: the shipped pack's round trip and
// rules, the faults a designer can make, and what show can and cannot hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "levels/level.h"
#include "tools/levels_files.h"
#include "tools/levels_text.h"
#include "tools/picture.h"

namespace fs = std::filesystem;

namespace {

// Reads in binary so that line endings arrive unchanged, because the round trip below compares
// texts byte for byte. A file that cannot be opened gives an empty string, so that fault shows
// only when the text is parsed.
std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream s;
    s << file.rdbuf();
    return s.str();
}

// A directory is listed in no set order, so the paths are sorted: the round trip test takes a
// path's place in this list, plus one, as the level's number. Text order is number order as long
// as the names are padded with zeros to one width, as in 007.txt.
std::vector<fs::path> ShippedSources() {
    std::vector<fs::path> paths;
    for (const auto& e : fs::directory_iterator(fs::path(ZELVANOR_SOURCE_DIR) / "data" / "levels"))
        if (e.path().extension() == ".txt") paths.push_back(e.path());
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Works in a fresh temporary directory and goes back afterwards.
class InTempDir : public ::testing::Test {
  protected:
    void SetUp() override {
        // Has to be read before the directory changes below, or TearDown could not go back.
        previous = fs::current_path();
        dir = fs::temp_directory_path() /
              ("zelvanor-levels-" +
               std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that ended early may have left a directory under the same name. The test's name is
        // part of the path, so tests of this fixture do not find each other's files.
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
    }
    void TearDown() override {
        // Leaves the directory before deleting it, since some systems refuse to remove a process's
        // current directory.
        fs::current_path(previous);
        fs::remove_all(dir);
    }
    // Binary mode keeps the bytes as given, such as the \r\n in one of the fault cases. The stream
    // is a temporary, so the file is flushed and closed when the statement ends and the tool can
    // read it straight after.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(name, std::ios::binary) << text;
    }
    fs::path previous, dir;
};

TEST(ShippedLevels, TextAndBytesRoundTrip) {
    const auto sources = ShippedSources();
    ASSERT_GE(sources.size(), 50u);
    for (size_t i = 0; i < sources.size(); ++i) {
        SCOPED_TRACE(sources[i].string());
        // Level numbers start at 1 and the list at 0, so entry 6 has to be 007.txt. A gap in the
        // numbers shifts the names after it and fails here.
        EXPECT_EQ(sources[i].filename().string(), NumberText(i + 1) + ".txt");
        const std::string text = ReadText(sources[i]);
        LevelRecord level;
        TextError error;
        ASSERT_TRUE(LevelFromText(text, level, error))
            << FormatTextError(sources[i].string(), error);
        // build then show gives the source back
        std::string again;
        std::vector<std::string> warnings;
        ASSERT_TRUE(LevelToText(level, again, warnings));
        // The match is exact, so a shipped source has to be written just as LevelToText writes it.
        // A comment in it would fail here, even with a correct grid, because the text is made
        // again from the record alone.
        EXPECT_EQ(again, text);
        EXPECT_TRUE(warnings.empty());
        // show then build gives the same bytes
        uint8_t bytes[LevelRecordSize], rebuilt[LevelRecordSize];
        LevelToBytes(level, bytes);
        LevelRecord back;
        ASSERT_TRUE(LevelFromText(again, back, error));
        // The levels are compared in their encoded form rather than as structs, whose padding
        // could differ.
        LevelToBytes(back, rebuilt);
        EXPECT_EQ(0, std::memcmp(bytes, rebuilt, LevelRecordSize));
        // and the installed file is these bytes
        std::vector<uint8_t> installed;
        const fs::path file = fs::path(ZELVANOR_BINARY_DIR) / "data" / LevelFileName(i + 1);
        ASSERT_TRUE(ReadFileBytes(file.string(), installed)) << file;
        // Has to stop the test on a mismatch: the memcmp after it reads LevelRecordSize bytes from
        // the vector, whatever its size.
        ASSERT_EQ(installed.size(), static_cast<size_t>(LevelRecordSize));
        EXPECT_EQ(0, std::memcmp(installed.data(), bytes, LevelRecordSize));
    }
}

// A ball reaches a brick through empty cells and bricks it can destroy; rows
// 18 and 19 are the paddle's and stay empty.
TEST(ShippedLevels, EveryBrickCanBeReachedAndEveryKindIsUsed) {
    // Filled across the whole pack and judged after the loop, so a single level need not use every
    // kind. The index is a cell's byte, hence 256 entries.
    bool used[256] = {};
    for (const fs::path& source : ShippedSources()) {
        SCOPED_TRACE(source.string());
        LevelRecord level;
        TextError error;
        ASSERT_TRUE(LevelFromText(ReadText(source), level, error));
        for (int c = 0; c < FieldColumns; ++c) {
            EXPECT_EQ(Cell(level, c, 18), 0);
            EXPECT_EQ(Cell(level, c, 19), 0);
        }
        EXPECT_GT(CountDestructible(level), 0);
        EXPECT_GE(level.timeLimit, 150);
        EXPECT_GE(level.optionFrequency, 1);
        // Rows are numbered from 1, so the second index has one entry more and row 0 stays unused.
        // The search is a flood fill that starts from each cell of row 19.
        bool reached[FieldColumns][FieldRows + 1] = {};
        std::vector<std::pair<int, int>> stack;
        for (int c = 0; c < FieldColumns; ++c) stack.push_back({c, 19});
        while (!stack.empty()) {
            auto [c, r] = stack.back();
            stack.pop_back();
            // The range tests come first because neighbours are pushed unchecked and may lie
            // outside the array. A cell can be on the stack more than once; the test of reached
            // drops the repeats and so lets the loop end.
            if (c < 0 || c >= FieldColumns || r < 1 || r > FieldRows || reached[c][r]) continue;
            const uint8_t kind = Cell(level, c, r);
            // An indestructible brick is neither marked nor passed through, so it blocks the way.
            // Steps go to the four sides only: a brick whose sole opening is at a corner counts as
            // enclosed.
            if (kind != 0 && !IsDestructible(kind)) continue;
            reached[c][r] = true;
            stack.insert(stack.end(), {{c + 1, r}, {c - 1, r}, {c, r + 1}, {c, r - 1}});
        }
        for (int c = 0; c < FieldColumns; ++c)
            for (int r = 1; r <= FieldRows; ++r) {
                used[Cell(level, c, r)] = true;
                // Indestructible bricks are left out because the fill does not mark them, even
                // when a ball could touch them.
                if (IsDestructible(Cell(level, c, r))) {
                    EXPECT_TRUE(reached[c][r]) << "enclosed brick at column " << c << ", row " << r;
                }
            }
    }
    for (int kind = 1; kind <= 21; ++kind) EXPECT_TRUE(used[kind]) << "kind " << kind;
    // Kinds from 22 up need just one use between them, while 1 to 21 each have to appear somewhere
    // in the pack.
    EXPECT_TRUE(std::any_of(used + 22, used + 256, [](bool u) { return u; }));
}

std::string Source(const std::string& fields, const std::vector<std::string>& grid) {
    std::string text = fields + "GRID:\n";
    for (const std::string& row : grid) text += row + "\n";
    return text;
}

std::vector<std::string> EmptyGrid() {
    return std::vector<std::string>(19, std::string(16, '.'));
}

TEST_F(InTempDir, FaultsNameFileLineAndWriteNothing) {
    const std::string fields = "NAME: ESSAI\nTIME: 200\nFREQUENCY: 5\n";
    auto grid = [](int row, const std::string& text) {
        auto g = EmptyGrid();
        g[row] = text;
        return g;
    };
    struct Case {
        std::string text;
        int line;
        std::string fault;
    };
    const Case cases[] = {
        {Source(fields, grid(2, "......@.........")), 7, "unknown cell character '@'"},
        {Source(fields, grid(3, "M...............")), 8, "unknown cell character 'M'"},
        {Source(fields, grid(3, "...\t............")), 8, "unknown cell character byte 9"},
        {Source(fields, grid(0, "...............")), 5, "grid row 1 has 15 cells, expected 16"},
        {Source(fields, grid(18, ".................")), 23,
         "grid row 19 has 17 cells, expected 16"},
        {Source(fields, std::vector<std::string>(18, std::string(16, '.'))), 22,
         "the grid has 18 rows, expected 19"},
        {Source(fields, std::vector<std::string>(20, std::string(16, '.'))), 24,
         "the grid has more than 19 rows"},
        {Source("NAME: " + std::string(51, 'A') + "\nTIME: 200\nFREQUENCY: 5\n", EmptyGrid()), 1,
         "name too long: 51 characters, at most 50"},
        {Source("NAME: NIVEAU-1\nTIME: 200\nFREQUENCY: 5\n", EmptyGrid()), 1,
         "the font cannot draw the name's character '-'"},
        {Source("NAME: petit\nTIME: 200\nFREQUENCY: 5\n", EmptyGrid()), 1,
         "the font cannot draw the name's character 'p'"},
        {Source("NAME: A\nTIME: 40000\nFREQUENCY: 5\n", EmptyGrid()), 2,
         "time limit '40000' out of range 1 to 32767"},
        {Source("NAME: A\nTIME: 0\nFREQUENCY: 5\n", EmptyGrid()), 2,
         "time limit '0' out of range 1 to 32767"},
        {Source("NAME: A\nTIME: -5\nFREQUENCY: 5\n", EmptyGrid()), 2,
         "time limit '-5' out of range 1 to 32767"},
        {Source("NAME: A\nTIME: 200\nFREQUENCY: 256\n", EmptyGrid()), 3,
         "capsule frequency '256' out of range 0 to 255"},
        {Source("NAME: A\nTIME: 200\nFREQUENCY: CINQ\n", EmptyGrid()), 3,
         "capsule frequency 'CINQ' out of range 0 to 255"},
        {Source("NAME: A\nFREQUENCY: 5\n", EmptyGrid()), 3, "TIME missing before GRID:"},
        {Source("NAME: A\nTIME: 1\nTIME: 2\nFREQUENCY: 5\n", EmptyGrid()), 3, "TIME given twice"},
        {Source("NAME: A\nTIME: 200\nFREQUENCY: 5\nSPEED: 3\n", EmptyGrid()), 4,
         "unknown field 'SPEED'"},
        {Source(fields + "LEGEND: 1=30\n", EmptyGrid()), 4,
         "legend character '1' cannot be given a kind"},
        {Source(fields + "LEGEND: M=12\n", EmptyGrid()), 4,
         "legend kind 12 out of range 22 to 255"},
        {Source(fields + "LEGEND: M=300\n", EmptyGrid()), 4,
         "legend kind 300 out of range 22 to 255"},
        {Source(fields + "LEGEND: M=30 M=31\n", EmptyGrid()), 4,
         "legend character 'M' given twice"},
        {Source(fields + "LEGEND: M30\n", EmptyGrid()), 4,
         "legend entry 'M30' is not CHARACTER=KIND"},
        {fields, 3, "GRID: missing"},
        {"", 1, "the source is empty"},
        {"\n \t\r\n\n", 3, "the source is empty"},
        {"# nothing yet\n", 1, "GRID: missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        Write("007.txt", c.text);
        std::ostringstream err;
        EXPECT_EQ(BuildLevelFile("007.txt", "niveau.007", err), 1);
        // Comparing the whole output also checks that one fault gives one line, with no further
        // message following from it.
        EXPECT_EQ(err.str(), "007.txt:" + std::to_string(c.line) + ": " + c.fault + "\n");
        EXPECT_FALSE(fs::exists("niveau.007"));
        EXPECT_FALSE(fs::exists("niveau.007.part"));
        // Clears what a failed check above may have found, so that it cannot fail the next cases
        // too. Removing an absent file is no error.
        fs::remove("niveau.007");
    }
}

TEST_F(InTempDir, BuildWritesTheRecordAndKeepsCommentsOut) {
    auto g = EmptyGrid();
    g[0] = "123456789ABCDEFG";
    // Cell characters run from 1 to 9, then A to L for 10 to 21, then a to z for 22 to 47. M lies
    // outside these, so it takes its 255 from the LEGEND line.
    g[1] = "HIJKLabcdezM....";
    Write("a.txt",
          "# a comment\n\nNAME:  LE TEST (2)  \nFREQUENCY: 0\nTIME: 32767\n"
          "LEGEND: M=255\n" +
              Source("", g) + "# trailing comment\n\n");
    std::ostringstream err;
    ASSERT_EQ(BuildLevelFile("a.txt", "niveau.001", err), 0) << err.str();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes("niveau.001", bytes));
    ASSERT_EQ(bytes.size(), static_cast<size_t>(LevelRecordSize));
    LevelRecord level;
    LevelFromBytes(bytes.data(), level);
    EXPECT_EQ(LevelName(level), "LE TEST (2)");
    EXPECT_EQ(level.timeLimit, 32767);
    EXPECT_EQ(level.optionFrequency, 0);
    for (int c = 0; c < 16; ++c) EXPECT_EQ(Cell(level, c, 1), c + 1);
    const int second[] = {17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 47, 255, 0, 0, 0, 0};
    for (int c = 0; c < 16; ++c) EXPECT_EQ(Cell(level, c, 2), second[c]) << c;

    std::ostringstream out, showErr;
    ASSERT_EQ(ShowLevelFile("niveau.001", out, showErr), 0);
    EXPECT_EQ(showErr.str(), "");
    // No cell character stands for 255 by itself, so show has to write the LEGEND line again. The
    // newlines around the row searched for next make it match a whole row, not a part of one.
    EXPECT_NE(out.str().find("LEGEND: M=255\n"), std::string::npos);
    EXPECT_NE(out.str().find("\nHIJKLabcdezM....\n"), std::string::npos);
}

// Any field whose wall kinds fit the legend reads back to the same bytes; one
// with too many different wall kinds is refused rather than written wrongly.
TEST(LevelText, LegendRoundTripAndItsLimit) {
    LevelRecord level;
    // Cells not set below stay at kind 0, so the grid holds just the kinds the loop gives it.
    std::memset(&level, 0, sizeof level);
    SetLevelName(level, "TOUS");
    level.timeLimit = 300;
    level.optionFrequency = 7;
    // Fills 92 cells row by row: i = 91 lands in column 11 of row 6 with kind 48 + 43 * 4 = 220.
    // Kinds 0 to 47 need no legend.
    for (int i = 0; i < 48 + 44; ++i) {
        const int kind = i < 48 ? i : 48 + (i - 48) * 4;  // the 44 legend characters: 48 to 220
        Cell(level, i % 16, i / 16 + 1) = static_cast<uint8_t>(kind);
    }
    std::string text;
    std::vector<std::string> warnings;
    ASSERT_TRUE(LevelToText(level, text, warnings));
    EXPECT_TRUE(warnings.empty());
    LevelRecord back;
    TextError error;
    ASSERT_TRUE(LevelFromText(text, back, error)) << error.line << ": " << error.message << "\n"
                                                  << text;
    uint8_t a[LevelRecordSize], b[LevelRecordSize];
    LevelToBytes(level, a);
    LevelToBytes(back, b);
    EXPECT_EQ(0, std::memcmp(a, b, LevelRecordSize));

    Cell(level, 15, 17) = 250;  // a 45th kind above 47
    EXPECT_FALSE(LevelToText(level, text, warnings));
    // The list was empty after the first call, so this one entry belongs to the refusal. The
    // assertion also guards the index on the next line.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("no text can hold them"), std::string::npos);
}

TEST_F(InTempDir, ShowNamesWhatTheTextCannotHold) {
    uint8_t bytes[LevelRecordSize] = {};
    bytes[0] = 60;  // a name length above 50
    std::memset(bytes + 1, 'A', 50);
    bytes[51] = 0x40;  // time limit 0x9C40 = 40000
    bytes[52] = 0x9C;
    WriteFileBytes("niveau.001", std::vector<uint8_t>(bytes, bytes + LevelRecordSize));
    std::ostringstream out, err;
    // Values out of range bring warnings, not a refusal, so the file can still be looked at. The
    // text shown is no valid source, though: build refuses a time limit of 40000.
    EXPECT_EQ(ShowLevelFile("niveau.001", out, err), 0);
    EXPECT_NE(out.str().find("NAME: " + std::string(50, 'A') + "\n"), std::string::npos);
    // The limit is shown unsigned; the same two bytes read as a signed number would give -25536.
    EXPECT_NE(out.str().find("TIME: 40000\n"), std::string::npos);
    EXPECT_NE(err.str().find("niveau.001: warning: name length 60"), std::string::npos);
    EXPECT_NE(err.str().find("niveau.001: warning: time limit 40000"), std::string::npos);

    WriteFileBytes("short", std::vector<uint8_t>(100, 0));
    std::ostringstream out2, err2;
    // A wrong size, unlike the wrong values above, is refused outright: the result is 1 and no
    // text comes out.
    EXPECT_EQ(ShowLevelFile("short", out2, err2), 1);
    EXPECT_EQ(err2.str(), "short: 100 bytes, a level file holds 358\n");
    EXPECT_EQ(out2.str(), "");
}

// A name that is no file to read (nothing there, a folder) is one line and
// exit code 1, for both commands, and nothing is written.
TEST_F(InTempDir, WhatIsNoFileIsRefusedInOneLine) {
    fs::create_directory("folder");
    for (const char* name : {"absent", "folder"}) {
        SCOPED_TRACE(name);
        std::ostringstream out, err;
        EXPECT_EQ(ShowLevelFile(name, out, err), 1);
        EXPECT_EQ(err.str(), std::string(name) + ": cannot read the file\n");
        EXPECT_EQ(out.str(), "");
        std::ostringstream buildErr;
        EXPECT_EQ(BuildLevelFile(name, "niveau.007", buildErr), 1);
        // There is no source text to point into, so the message carries no line number, unlike the
        // faults in a source that was read.
        EXPECT_EQ(buildErr.str(), std::string(name) + ": cannot read the file\n");
        EXPECT_FALSE(fs::exists("niveau.007"));
    }
}

}  // namespace
