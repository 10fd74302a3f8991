// Placeholder: replaced by the real routines.
#include "game/scores.h"
#include "platform/platform.h"
void ScoreTableToBytes(const ScoreTable&, uint8_t[ScoreTableSize]) {}
void ScoreTableFromBytes(const uint8_t[ScoreTableSize], ScoreTable&) {}
void DefaultScoreTable(ScoreTable&) {}
int InsertScore(ScoreTable&, const ScoreEntry&) { return 0; }
void ShowScores() { EndProgram(0); }
