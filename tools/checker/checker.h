// The level checker: the computer player plays a level several times from its
// serve, each time with another seed, and the runs are summed up in one row.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "levels/level.h"

struct CheckSettings {
    int runs = 10;
    double speed = 5;     // the ball speed the player answered (VITESSE)
    uint8_t effect = 50;  // the paddle effect (EFFET)
    int lives = 3;        // a new game's
};

// How one run went. A run ends when the last brick falls (cleared), at the
// first time up, when the lives run out, or when play has stood still (no
// brick changed, no ball came down to the paddle) for a long while.
struct RunResult {
    bool cleared = false;
    double seconds = 0;  // game seconds from the first launch to the end
    int ballsLost = 0;   // lives lost to a fallen last ball
    bool timeUp = false;
    bool trapped = false;  // play stood still for TrappedSeconds
    bool stalled = false;  // ended because it stood still for StalledSeconds
    LevelRecord end;       // the field as the run left it
};

constexpr double TrappedSeconds = 20;
constexpr double StalledSeconds = 60;

// Inside a scripted run: the level as a new game's first pass meets it,
// without title or prompts, with the settings as answered. No pictures are
// loaded: the rules never read a pixel.
void SetUpLevel(const LevelRecord& level, const CheckSettings& settings);

// One run of the level; `seed` picks the game's random numbers and the hand's.
RunResult PlayLevel(const LevelRecord& level, const CheckSettings& settings, uint32_t seed);

struct LevelReport {
    std::string file;
    std::string name;
    int runs = 0;
    int cleared = 0;
    double medianSeconds = 0;  // over the cleared runs
    double worstSeconds = 0;
    int timeLimit = 0;
    int ballsLost = 0;                               // over all runs
    int neverHit = 0;                                // bricks to destroy that no run touched
    std::vector<std::pair<int, int>> neverHitCells;  // their column and row (1 to 19)
    int trappedRuns = 0;
    int timeUps = 0;
    std::string verdict;
    bool Clearable() const { return cleared > 0; }
};

LevelReport CheckLevel(const LevelRecord& level, const CheckSettings& settings);

// The table: one row a level, in the order given. Times are game seconds from
// the first launch; "lost" counts the balls lost over all runs, "unhit" the
// bricks no run touched, "trapped" the runs in which play stood still.
void PrintReport(const std::vector<LevelReport>& reports, std::ostream& out);

// Reads a level from a level file, or from a level text when the name ends in
// ".txt". On a fault, one line naming the file and the fault goes to `error`.
bool ReadLevelForCheck(const std::string& path, LevelRecord& level, std::string& error);

// `zelvanor-levels check [--runs N] [--speed S] [--effect E] FILE...`: the
// table on `out`; returns 1 when a level cannot be cleared (named on `err`)
// or a file cannot be read, 2 for a bad command line.
int CheckCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
