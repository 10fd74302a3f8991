// The level checker: the computer player plays a level several times from its
// serve, each time with another seed, and the runs are summed up in one row.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "levels/level.h"
#include "tools/checker/foresight.h"
#include "tools/checker/orbits.h"

struct CheckSettings {
    int runs = 10;
    uint32_t firstSeed = 1;    // run i (from 0) plays with seed firstSeed + i
    double speed = 5;          // the ball speed the player answered (VITESSE)
    uint8_t effect = 50;       // the paddle effect (EFFET)
    int lives = 3;             // a new game's
    bool searchOrbits = true;  // ghost balls sent from the paddle (orbits.h)
    int threads = 1;           // the orbit search's
    bool bounces = false;      // the orbit search's ghosts off bricks too (`orbits --bounces`)
};

// How one run went. A run is a game on the one level: it ends when the last
// brick falls (cleared) or when the lives run out. Each life is lost as the
// game loses it, to a fallen last ball or to TIME UP, and the next serve
// comes with a fresh clock and the bricks that were broken stay broken.
struct RunResult {
    bool cleared = false;
    double seconds = 0;       // game seconds from the first launch to the end, every serve
    int ballsLost = 0;        // lives lost to a fallen last ball
    bool timeUp = false;      // at least one life lost to TIME UP
    int timeUps = 0;          // lives lost to TIME UP
    int serves = 0;           // launches
    double longestServe = 0;  // game seconds of the longest serve, launch to its end
    bool trapped = false;     // play stood still for TrappedSeconds
    bool stalled = false;     // play stood still for StalledSeconds (a warning; play goes on)
    double longestDry = 0;    // game seconds of play, from the first launch, without a brick broken
    // The balls came back to the very same places, angles and speeds with the
    // field unchanged and no paddle between: they circle until TIME UP. The
    // clock is then run on to it, as nothing else can happen.
    int orbits = 0;
    int frozen = 0;            // of them, cycles of at most FrozenPasses: the ball stands still
    CellMarks orbitCells;      // the cells the circling balls bounce off
    uint64_t fingerprint = 0;  // of how the run went, to tell alike runs apart
    LevelRecord end;           // the field as the run left it
};

constexpr double TrappedSeconds = 20;
constexpr double StalledSeconds = 60;
// A hunt for the last bricks this long without one broken wearies the player.
constexpr double DrySeconds = 30;

// Inside a scripted run: the level as a new game's first pass meets it,
// without title or prompts, with the settings as answered. No pictures are
// loaded: the rules never read a pixel.
void SetUpLevel(const LevelRecord& level, const CheckSettings& settings);

// One run of the level; `seed` picks the game's random numbers and the hand's.
// `firstPlay`, when given, is called at the first pass of play, after the
// pass's frame: a test sets up a moment of play there.
RunResult PlayLevel(const LevelRecord& level, const CheckSettings& settings, uint32_t seed,
                    const std::function<void()>& firstPlay = {});

// The verdict in one word, for a program that tells it in its own words
// (the editor): the outcome, and for a level no run cleared, the cause.
enum VerdictOutcome : uint8_t {
    OutcomeOk,
    OutcomeNothingToBreak,
    OutcomeUncleared,
    OutcomeCircles,
    OutcomeHard,
    OutcomeTightTime,
};
enum VerdictCause : uint8_t {
    CauseNone,
    CauseNeverHit,  // causeCount bricks no run touched
    CauseCircles,   // the ball circled in causeCount runs
    CauseTimeUp,    // causeCount lives lost to TIME UP
    CauseTrapped,   // the ball trapped in causeCount runs
};

struct LevelReport {
    std::string file;
    std::string name;
    int runs = 0;
    uint32_t firstSeed = 1;  // the runs' seeds: firstSeed to firstSeed + runs - 1
    int cleared = 0;
    double medianSeconds = 0;  // the whole game, over the cleared runs
    double worstSeconds = 0;
    double medianServe = 0;  // the longest serve of each run, over all runs
    double worstServe = 0;
    int timeLimit = 0;                               // of one serve
    int ballsLost = 0;                               // over all runs
    int neverHit = 0;                                // bricks to destroy that no run touched
    std::vector<std::pair<int, int>> neverHitCells;  // their column and row (1 to 19)
    int trappedRuns = 0;
    int timeUps = 0;       // over all runs
    int orbitRuns = 0;     // runs in which the ball circled
    int frozenRuns = 0;    // of them, runs in which it stood frozen in place
    int stalledRuns = 0;   // runs with StalledSeconds of standing still
    int dryRuns = 0;       // runs with DrySeconds of play without a brick broken
    int distinctRuns = 0;  // different ends (time, field, score, lives) among the runs
    CellMarks orbitCells;  // over all runs, and of the ghosts' orbits
    // The orbit search over the opening field (orbits.h): ghosts launched, the
    // cycles they found, those of them that hold the ball in place, and the
    // ghosts still flying, neither repeating nor leaving, when given up.
    int ghosts = 0;
    int ghostOrbits = 0;
    int ghostBounceOrbits =
        0;  // of them, found only by ghosts off a brick (CheckSettings::bounces)
    int ghostFrozen = 0;
    int ghostUnsettled = 0;
    CellMarks ghostCells;
    CellMarks frozenCells;
    std::string frozenExample;  // one frozen ball, to see it for oneself
    std::string orbitExample;   // one ball of the other orbits
    double difficulty = 0;      // see Difficulty()
    std::string verdict;
    VerdictOutcome outcome = OutcomeOk;
    VerdictCause cause = CauseNone;
    int causeCount = 0;
    std::vector<std::string> warnings;  // one line each, without the file's name
    bool Clearable() const { return cleared > 0; }
    bool Circles() const { return orbitRuns > 0 || ghostOrbits > 0; }
};

// How hard the level feels, from 0 to 100: the runs it beats, the lives it
// takes, and how much of the time limit a run needs (the median over all runs
// of the game's time over one serve's limit).
double Difficulty(const LevelReport& report, double medianShare);

// The cells as "row,column" pairs counted from 1, as in the level text's grid.
std::string CellList(const CellMarks& cells);

// In the order a pack is played, difficulty may fall back this much below the
// hardest level before it, and no more.
constexpr double DifficultyDip = 6;

LevelReport CheckLevel(const LevelRecord& level, const CheckSettings& settings);

// The orbit search of CheckLevel alone: ghost balls over the bricks of the
// level that stay, with every brick to destroy taken away, since the runs may
// have broken any of them. An orbit counts while some brick to destroy lies
// where no probe of the ghost reads, from the paddle round the cycle: that
// brick can be the one left. Fills the report's ghost figures and cells.
void SearchLevelOrbits(const LevelRecord& level, const CheckSettings& settings,
                       LevelReport& report);

// Whether a ball is at the paddle, for the checker's watch of still play: its
// box within one step (its speed) of the paddle's top. Sampled once a pass, a
// fast ball is never seen nearer: at 10 pixels a pass its lowest sample may
// end 3 pixels above the paddle.
bool NearPaddle(const Ball& ball, uint16_t paddleY);

// The table: one row a level, in the order given. "game" is the median time
// of a cleared game, every serve from the first launch; "serve" the median
// and worst of each run's longest serve, beside the serve's "limit"; "lost"
// counts the balls lost and "tup" the TIME UPs over all runs, "unhit" the
// bricks no run touched, "orbit" the runs in which the ball circled, "still"
// those with a minute of standing still; "diff" is Difficulty(); "ghosts" the
// ghost balls the orbit search launched and "cycles" the orbits they found. A
// line above the table names the runs' seeds, so that any run can be played
// again.
void PrintReport(const std::vector<LevelReport>& reports, std::ostream& out);

// Reads a level from a level file, or from a level text when the name ends in
// ".txt". On a fault, one line naming the file and the fault goes to `error`.
bool ReadLevelForCheck(const std::string& path, LevelRecord& level, std::string& error);

// `zelvanor-levels check [--runs N] [--seed N] [--speed S] [--effect E] [--rising] FILE...`:
// the table on `out`, faults and warnings on `err`; returns 1 when a level
// cannot be cleared, when its ball can circle, when (with --rising) the levels
// in the order given do not rise in difficulty within DifficultyDip, or when a
// file cannot be read; 2 for a bad command line.
int CheckCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// `zelvanor-levels orbits [--jobs J] [--bounces] FILE...`: the orbit search alone, a line a level
// (ghosts, orbits, frozen ones, unsettled ghosts and the cells); returns 1
// when a ball can circle in a level, 2 for a bad command line.
int OrbitsCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
