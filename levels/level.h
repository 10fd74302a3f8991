// The level record that the game plays and the editor writes, and the names
// of the level files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr int FieldColumns = 16;
constexpr int FieldRows = 19;  // rows 1 to 19; row 0 is the status line
constexpr int LevelRecordSize = 358;
constexpr int LevelNameLength = 50;

struct LevelRecord {
    uint8_t nameLength;
    char name[LevelNameLength];
    uint16_t timeLimit;
    uint8_t optionFrequency;
    uint8_t cells[FieldColumns][FieldRows];  // [column][row - 1], as in the file
};

// The cell of column c (0 to 15) and row r (1 to 19).
inline uint8_t& Cell(LevelRecord& level, int column, int row) {
    return level.cells[column][row - 1];
}

// The 358 bytes of the file: name length, 50 name bytes, time limit
// (little-endian), capsule frequency, then the cells column by column.
void LevelToBytes(const LevelRecord& level, uint8_t bytes[LevelRecordSize]);
void LevelFromBytes(const uint8_t bytes[LevelRecordSize], LevelRecord& level);

// The level's name as text (at most 50 characters, whatever the length byte says).
std::string LevelName(const LevelRecord& level);
void SetLevelName(LevelRecord& level, std::string_view name);  // cut to 50

// Kinds 1-3, 5-8 and 11-21 must be destroyed to finish a level.
bool IsDestructible(uint8_t kind);
uint16_t CountDestructible(const LevelRecord& level);

// "7" -> "007", "42" -> "042", "1000" -> "1000".
std::string NumberText(uint16_t number);
// "niveaux/niveau.007"
std::string LevelFileName(uint16_t number);
