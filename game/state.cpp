// The game state shared by every routine of play, and the seconds of the day
// that the level clock counts.
#include "game/state.h"

#include "platform/platform.h"

GameState game;

void ResetGameState() {
    // GameState holds two strings, so it is reset field by field rather than
    // by filling its bytes with zeros.
    game = GameState{};
}

int32_t SecondsOfDay() {
    TimeOfDay now = GetTimeOfDay();
    return int32_t(now.hours) * 3600 + int32_t(now.minutes) * 60 + now.seconds;
}
