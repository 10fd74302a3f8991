// The ten-place high-score table in "zelvanor.top".
#pragma once

#include <cstdint>

constexpr int ScoreEntrySize = 26;
constexpr int ScoreTableSize = 260;

struct ScoreEntry {
    uint8_t nameLength;
    char name[8];
    uint8_t dateLength;
    char date[10];
    uint16_t level;
    int32_t score;
};

struct ScoreTable {
    ScoreEntry entries[10];  // place 1 first
};

void ScoreTableToBytes(const ScoreTable& table, uint8_t bytes[ScoreTableSize]);
void ScoreTableFromBytes(const uint8_t bytes[ScoreTableSize], ScoreTable& table);
void DefaultScoreTable(ScoreTable& table);
// Puts the entry at the first place whose score is lower; returns the place (1 to 10) or 0.
int InsertScore(ScoreTable& table, const ScoreEntry& entry);

// Records the game, shows the table until a click and ends the program.
[[noreturn]] void ShowScores();
