// The serve, the status line, the two beeps and the two closing screens.
#pragma once

#include <cstdint>

void ServeBall();
void DrawStatusLine();
void BeepBrick();
void BeepCatch();
[[noreturn]] void GameWon();
[[noreturn]] void GameOver();

// deadline := (secondsOfDay + seconds) mod 65536, widened with its sign.
void StartLevelClock(int32_t seconds);
// (deadline - secondsOfDay) mod 65536 as a signed 16-bit number.
int16_t ClockTimeLeft();

// Draws a message on a cleared page 0, centred on x = 160 at y = 97.
void ShowMessage(const char* text);
