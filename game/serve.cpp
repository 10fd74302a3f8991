// Placeholder: replaced by the real routines.
#include "game/serve.h"
#include "platform/platform.h"
void ServeBall() {}
void DrawStatusLine() {}
void BeepBrick() {}
void BeepCatch() {}
void GameWon() { EndProgram(0); }
void GameOver() { EndProgram(0); }
void StartLevelClock(int32_t) {}
int16_t ClockTimeLeft() { return 0; }
void ShowMessage(const char*) {}
