// The level record: its 358 file bytes, its name, the bricks that must be
// destroyed, and the names of the level files.
#include "levels/level.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int NameOffset = 1;
constexpr int TimeOffset = 51;
constexpr int FrequencyOffset = 53;
constexpr int CellsOffset = 54;

}  // namespace

void LevelToBytes(const LevelRecord& level, uint8_t bytes[LevelRecordSize]) {
    bytes[0] = level.nameLength;
    std::memcpy(bytes + NameOffset, level.name, LevelNameLength);
    bytes[TimeOffset] = static_cast<uint8_t>(level.timeLimit & 0xFF);
    bytes[TimeOffset + 1] = static_cast<uint8_t>(level.timeLimit >> 8);
    bytes[FrequencyOffset] = level.optionFrequency;
    // Column by column: the cell of column c, row r is byte 54 + 19c + (r - 1).
    for (int c = 0; c < FieldColumns; ++c) {
        std::memcpy(bytes + CellsOffset + FieldRows * c, level.cells[c], FieldRows);
    }
}

void LevelFromBytes(const uint8_t bytes[LevelRecordSize], LevelRecord& level) {
    level.nameLength = bytes[0];
    std::memcpy(level.name, bytes + NameOffset, LevelNameLength);
    level.timeLimit = static_cast<uint16_t>(bytes[TimeOffset] | (bytes[TimeOffset + 1] << 8));
    level.optionFrequency = bytes[FrequencyOffset];
    for (int c = 0; c < FieldColumns; ++c) {
        std::memcpy(level.cells[c], bytes + CellsOffset + FieldRows * c, FieldRows);
    }
}

std::string LevelName(const LevelRecord& level) {
    // A length byte above 50 (never written by the editor) cannot reach past
    // the name field: the name shows its 50 characters at most.
    const int length = std::min<int>(level.nameLength, LevelNameLength);
    return std::string(level.name, level.name + length);
}

void SetLevelName(LevelRecord& level, std::string_view name) {
    const size_t length = std::min<size_t>(name.size(), LevelNameLength);
    std::memset(level.name, 0, LevelNameLength);
    std::memcpy(level.name, name.data(), length);
    level.nameLength = static_cast<uint8_t>(length);
}

bool IsDestructible(uint8_t kind) {
    return (kind >= 1 && kind <= 3) || (kind >= 5 && kind <= 8) || (kind >= 11 && kind <= 21);
}

uint16_t CountDestructible(const LevelRecord& level) {
    uint16_t count = 0;
    for (int c = 0; c < FieldColumns; ++c) {
        for (int r = 0; r < FieldRows; ++r) {
            if (IsDestructible(level.cells[c][r])) ++count;
        }
    }
    return count;
}

std::string NumberText(uint16_t number) {
    // Three digits at least, with "0"s in front: 7 -> "007"; 1000 keeps all four.
    char text[8];
    std::snprintf(text, sizeof text, "%03u", static_cast<unsigned>(number));
    return text;
}

std::string LevelFileName(uint16_t number) {
    return "niveaux/niveau." + NumberText(number);
}
