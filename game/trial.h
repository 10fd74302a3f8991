// One level tried from the level editor: the game's own play on a level that
// is not in any file, from its serve to its end, with nothing saved.
#pragma once

#include <cstdint>
#include <string>

#include "levels/level.h"

enum TrialEnd : uint8_t { TrialEsc, TrialCleared, TrialGameOver };

struct TrialSettings {
    uint16_t levelNumber;   // shown on the status line (0 for a level with no file yet)
    std::string levelCode;  // at most 8 characters
    double speed;           // the answers a player gets by pressing Enter at each prompt
    uint8_t effect;
    uint16_t sensitivity;
    uint8_t soundOn;
    uint8_t lives;
};

// The prompts' answers as a player who presses Enter at each gets them, and a new game's lives.
TrialSettings DefaultTrialSettings();

// Plays `level` on the sprite sheet of page 2 and the background of page 3,
// which the caller has loaded: "READY ?", the serve, then passes of play until
// Esc, the last brick or the last life. The closing "BRAVO !" or "GAME OVER..."
// waits for a click. Returns instead of going on to another level or to the
// score table; the pause console's level jump is not taken.
TrialEnd PlayTrial(const LevelRecord& level, const TrialSettings& settings);
