// The level record's file bytes, its name, its counted bricks and the level file names.
#include "levels/level.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Holds the level record to its exact file layout and checks the functions that work on it. Each
// record test starts from the zeroed record made here, sets a few cells or name bytes, and
// compares the result with values worked out by hand. The layout tests go through the byte form in
// both directions, so a field that moved in writing or in reading shows up. The last test needs no
// record, only level numbers.
LevelRecord EmptyLevel() {
    LevelRecord level;
    std::memset(&level, 0, sizeof level);
    return level;
}

TEST(LevelRecord, CellsLieColumnByColumn) {
    struct Case {
        int column, row, offset;
    };
    // Cells follow a 54-byte header, 19 rows to a column, with rows counted from 1: offset = 54 +
    // column * 19 + (row - 1). Column 15, row 19 gives 54 + 285 + 18 = 357, the record's last
    // byte.
    const Case cases[] = {
        {0, 1, 54}, {0, 19, 72}, {1, 1, 73}, {15, 19, 357}, {7, 10, 54 + 133 + 9}};
    for (const Case& c : cases) {
        LevelRecord level = EmptyLevel();
        Cell(level, c.column, c.row) = 0xA5;
        uint8_t bytes[LevelRecordSize];
        LevelToBytes(level, bytes);
        // Every cell byte is compared, so a value written to a second place fails as well as a
        // misplaced one.
        for (int i = 54; i < LevelRecordSize; ++i) {
            EXPECT_EQ(bytes[i], i == c.offset ? 0xA5 : 0)
                << "cell " << c.column << "," << c.row << " byte " << i;
        }
        LevelRecord back = EmptyLevel();
        LevelFromBytes(bytes, back);
        EXPECT_EQ(Cell(back, c.column, c.row), 0xA5);
    }
}

TEST(LevelRecord, HeaderFieldsAndRoundTrip) {
    uint8_t bytes[LevelRecordSize];
    // Byte 0 becomes 3, a valid name length. The step of 7 gives neighbouring bytes different
    // values, so a shifted field cannot pass.
    for (int i = 0; i < LevelRecordSize; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    bytes[51] = 0x34;
    bytes[52] = 0x12;
    LevelRecord level = EmptyLevel();
    LevelFromBytes(bytes, level);
    EXPECT_EQ(level.nameLength, 3);
    EXPECT_EQ(level.timeLimit, 0x1234);  // little-endian
    EXPECT_EQ(level.optionFrequency, bytes[53]);
    EXPECT_EQ(static_cast<uint8_t>(level.name[0]), bytes[1]);
    EXPECT_EQ(static_cast<uint8_t>(level.name[49]), bytes[50]);
    uint8_t again[LevelRecordSize];
    LevelToBytes(level, again);
    EXPECT_EQ(0, std::memcmp(bytes, again, LevelRecordSize));
}

TEST(LevelName, NeverReadsPastTheNameField) {
    LevelRecord level = EmptyLevel();
    std::memset(level.name, 'A', LevelNameLength);
    // 0x42 is 'B', so reading on past the fifty 'A's would change the text.
    level.timeLimit = 0x4242;  // the bytes after the name must not show
    struct Case {
        uint8_t length;
        size_t shown;
    };
    for (const Case& c : {Case{0, 0}, Case{12, 12}, Case{50, 50}, Case{51, 50}, Case{255, 50}}) {
        level.nameLength = c.length;
        EXPECT_EQ(LevelName(level), std::string(c.shown, 'A')) << int(c.length);
    }
}

TEST(LevelName, SetCutsToFiftyAndClearsTheRest) {
    LevelRecord level = EmptyLevel();
    // The old 'X's must become zeros after the seventh byte, or they would go into the level file.
    std::memset(level.name, 'X', LevelNameLength);
    SetLevelName(level, "BRIQUES");
    EXPECT_EQ(level.nameLength, 7);
    EXPECT_EQ(LevelName(level), "BRIQUES");
    for (int i = 7; i < LevelNameLength; ++i) EXPECT_EQ(level.name[i], 0) << i;

    SetLevelName(level, std::string(80, 'Z'));
    EXPECT_EQ(level.nameLength, 50);
    EXPECT_EQ(LevelName(level), std::string(50, 'Z'));
}

TEST(Bricks, DestructibleKindsAndCount) {
    LevelRecord level = EmptyLevel();
    int expected = 0;
    for (int kind = 0; kind < 256; ++kind) {
        const bool counted =
            (kind >= 1 && kind <= 3) || (kind >= 5 && kind <= 8) || (kind >= 11 && kind <= 21);
        EXPECT_EQ(IsDestructible(static_cast<uint8_t>(kind)), counted) << kind;
        // Spread every kind over the field (256 kinds, 304 cells).
        Cell(level, kind % FieldColumns, kind / FieldColumns + 1) = static_cast<uint8_t>(kind);
        if (counted) ++expected;
    }
    // 3 + 4 + 11 kinds from the three ranges; this guards the test's own condition.
    EXPECT_EQ(expected, 18);
    EXPECT_EQ(CountDestructible(level), expected);

    // A field of solid, speed and decorative bricks only has nothing to destroy.
    LevelRecord walls = EmptyLevel();
    const uint8_t solid[] = {4, 9, 10, 22, 255};
    for (int c = 0; c < FieldColumns; ++c)
        for (int r = 1; r <= FieldRows; ++r) Cell(walls, c, r) = solid[(c + r) % 5];
    EXPECT_EQ(CountDestructible(walls), 0);

    // The last row counts too.
    Cell(walls, 15, 19) = 21;
    // A count that stopped at row 18 or column 14 would still give 0 here.
    EXPECT_EQ(CountDestructible(walls), 1);
}

TEST(LevelFiles, NumberTextsAndNames) {
    struct Case {
        uint16_t number;
        const char* text;
        const char* file;
    };
    // Three digits are a minimum width: 7 is padded to 007, while 1000 keeps all four digits.
    const Case cases[] = {
        {0, "000", "niveaux/niveau.000"},      {1, "001", "niveaux/niveau.001"},
        {7, "007", "niveaux/niveau.007"},      {42, "042", "niveaux/niveau.042"},
        {100, "100", "niveaux/niveau.100"},    {999, "999", "niveaux/niveau.999"},
        {1000, "1000", "niveaux/niveau.1000"}, {65535, "65535", "niveaux/niveau.65535"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberText(c.number), c.text);
        EXPECT_EQ(LevelFileName(c.number), c.file);
    }
}

}  // namespace
