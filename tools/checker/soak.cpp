// zelvanor-soak: passes of play over the level pack, taking turns between the
// computer player and random hands (pointer flung anywhere, buttons pressed
// at random, the pause console opened and closed), with the game state's
// invariants checked after every pass. Built with the sanitizers by
// scripts/soak.sh, which runs it on the shipped pack.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/serve.h"
#include "game/state.h"
#include "platform/script/script.h"
#include "tools/checker/checker.h"
#include "tools/checker/invariants.h"
#include "tools/checker/player.h"

namespace {

// At the 70 frames a second set in main, 20000 passes last about 286 seconds. The cap hands a run
// that is neither won nor lost over to the next level.
constexpr uint64_t PassesPerRun = 20000;  // about five minutes of play at most

// A hand that does anything at all, at random.
class RandomHand {
  public:
    // `random_` is seeded once, so the same seed and the same sequence of moments give the same
    // moves and buttons.
    RandomHand(Script& script, uint32_t seed) : script_(script), random_(seed) {}
    bool Turn(Script::HandMoment moment) {
        std::uniform_int_distribution<int> percent(0, 99);
        if (moment == Script::HandIdle) {
            // Waits end by a change of the buttons: any state may come.
            const int p = percent(random_);
            // Six draws in ten flip the left button: left alone is let go, and any other state
            // becomes left. The remaining draws can repeat the current state, which is no change,
            // so a later turn has to bring one.
            buttons_ = p < 60   ? (buttons_ == ButtonsLeft ? ButtonsNone : ButtonsLeft)
                       : p < 75 ? ButtonsRight
                       : p < 85 ? 3
                                : ButtonsNone;
            script_.ButtonsNow(uint16_t(buttons_));
            return true;
        }
        const int p = percent(random_);
        if (p < 5) {
            x_ = std::uniform_int_distribution<int>(0, 639)(random_);  // a fling
            y_ = std::uniform_int_distribution<int>(0, 199)(random_);
        } else {
            // The clamp keeps both coordinates on the screen and out of the negatives. Without it,
            // x 3 with a step of -12 would be -9, which the cast to uint16_t turns into 65527.
            x_ = std::clamp(x_ + std::uniform_int_distribution<int>(-12, 12)(random_), 0, 639);
            y_ = std::clamp(y_ + std::uniform_int_distribution<int>(-6, 6)(random_), 0, 199);
        }
        script_.PointerNow(uint16_t(x_), uint16_t(y_));
        // A new button state is drawn in 4 passes of 100, so one lasts about 25 passes on average.
        // Between draws nothing is sent and the last state stays.
        if (percent(random_) < 4) {
            const int q = percent(random_);
            buttons_ = q < 70 ? ButtonsLeft : q < 80 ? ButtonsRight : q < 85 ? 3 : ButtonsNone;
            script_.ButtonsNow(uint16_t(buttons_));
        }
        return true;
    }

  private:
    Script& script_;
    std::mt19937 random_;
    int x_ = 160, y_ = 190;
    int buttons_ = ButtonsNone;
};

struct Totals {
    uint64_t passes = 0;
    uint64_t runs = 0, playerRuns = 0, randomRuns = 0;
    uint64_t cleared = 0, gameOvers = 0;
    // These count passes, not objects: a pass with two balls and three capsules adds 1 to each of
    // the balls, several balls and capsules totals.
    uint64_t ballsInPlayPasses = 0, capsulePasses = 0, shotPasses = 0, multiBallPasses = 0;
};

// Called from inside the running script as well as after it. It ends the whole program with code
// 1, so the first fault found is the only one reported.
[[noreturn]] void Broken(const std::string& file, uint64_t run, uint32_t seed, uint64_t pass,
                         const std::string& what) {
    std::fprintf(stderr, "zelvanor-soak: %s, run %llu (seed %u), pass %llu: %s\n", file.c_str(),
                 static_cast<unsigned long long>(run), seed, static_cast<unsigned long long>(pass),
                 what.c_str());
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t wanted = 1000000;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--passes") == 0 && i + 1 < argc) {
            // Text that is not a number reads as 0, which the check below answers with the usage
            // message.
            wanted = std::strtoull(argv[++i], nullptr, 10);
        } else {
            files.push_back(argv[i]);
        }
    }
    // The run loop takes the run number modulo the number of levels, so an empty list must not get
    // past here.
    if (files.empty() || wanted == 0) {
        std::fputs("usage: zelvanor-soak [--passes N] FILE...\n", stderr);
        return 2;
    }
    // Every level is read before the first run, so an unreadable file stops the program before any
    // play.
    std::vector<LevelRecord> levels(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        std::string error;
        if (!ReadLevelForCheck(files[i], levels[i], error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }

    const auto start = std::chrono::steady_clock::now();
    Totals totals;
    for (uint64_t run = 0; totals.passes < wanted; ++run) {
        const size_t which = run % levels.size();
        // The hand changes after each full round of the levels. With 3 levels, runs 0 to 2 are the
        // computer player's, runs 3 to 5 play the same levels with random hands, and run 6 is the
        // player's again.
        const bool byPlayer = (run / levels.size()) % 2 == 0;
        const uint32_t seed = uint32_t(run + 1);
        CheckSettings settings;
        Script script;
        // Both limits lie far beyond the 286,000 or so milliseconds of the longest run, which
        // leaves the ending to the hand below.
        script.Seed(seed).FrameRate(70).TimeLimitMs(1e12).IdleLimitMs(1e9);
        ComputerPlayer player(script, seed);
        RandomHand random(script, seed);
        uint64_t passes = 0;
        bool cleared = false;
        script.hand = [&](Script::HandMoment moment) {
            // With no lives left, a wait is where the run stops; answering it with a click would
            // carry on past the end of the game.
            if (moment == Script::HandIdle && game.lives == 0) return false;  // game over
            if (moment == Script::HandFrame) {
                ++passes;
                ++totals.passes;
                // The check comes before the hand acts and before the tests that end the run, so a
                // run's last pass is checked too.
                const std::string broken = BrokenInvariant();
                if (!broken.empty()) Broken(files[which], run, seed, passes, broken);
                totals.ballsInPlayPasses += game.ballCount > 0;
                totals.multiBallPasses += game.ballCount > 1;
                // Capsules and shots are numbered from 1, so the loops include the upper bound.
                for (int i = 1; i <= MaxCapsules; ++i)
                    if (game.capsules[i].active) {
                        ++totals.capsulePasses;
                        break;
                    }
                for (int i = 1; i <= MaxShots; ++i)
                    if (game.shots[i].active) {
                        ++totals.shotPasses;
                        break;
                    }
                // The top of the next pass would start the level after this one.
                if (game.bricksLeft == 0) {
                    cleared = true;
                    return false;
                }
                // The second test can stop a run midway, once the total asked for is reached.
                if (passes >= PassesPerRun || totals.passes >= wanted) return false;
            }
            return byPlayer ? player.Turn(moment) : random.Turn(moment);
        };
        const ScriptEnd end = script.Run([&] {
            SetUpLevel(levels[which], settings);
            // A level without bricks has nothing to play, so the body returns before the serve;
            // the run still counts in `runs`.
            if (game.bricksLeft == 0) return;
            ShowMessage("READY ?");
            ServeBall();
            // The body is empty because PlayPass does the work and the hand gets its turns through
            // the script.
            while (PlayPass()) {
            }
        });
        // Running into a limit counts as a fault too, reported like a broken invariant.
        if (end != ScriptReturned)
            Broken(files[which], run, seed, passes, "the run did not end by the hand");
        ++totals.runs;
        (byPlayer ? totals.playerRuns : totals.randomRuns) += 1;
        totals.cleared += cleared;
        totals.gameOvers += game.lives == 0;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Broken never returns, so reaching this line proves that no check failed, and the report can
    // say so without a test.
    std::printf(
        "zelvanor-soak: %llu passes in %llu runs (%llu by the computer player, %llu by random "
        "hands) over %zu levels, %.1f s; every invariant held after every pass\n"
        "  levels cleared %llu, games over %llu; passes with a ball in play %llu, with several "
        "balls %llu, with a capsule falling %llu, with a shot rising %llu\n",
        static_cast<unsigned long long>(totals.passes),
        static_cast<unsigned long long>(totals.runs),
        static_cast<unsigned long long>(totals.playerRuns),
        static_cast<unsigned long long>(totals.randomRuns), levels.size(), seconds,
        static_cast<unsigned long long>(totals.cleared),
        static_cast<unsigned long long>(totals.gameOvers),
        static_cast<unsigned long long>(totals.ballsInPlayPasses),
        static_cast<unsigned long long>(totals.multiBallPasses),
        static_cast<unsigned long long>(totals.capsulePasses),
        static_cast<unsigned long long>(totals.shotPasses));
    return 0;
}
