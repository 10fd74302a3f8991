// The computer player and the level checker: the player's foresight against
// the ball mover itself, its hand with the capsules, every shipped level
// cleared within its limit, levels that cannot be cleared named as such, and
// the check command's answers to bad files and options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>

#include "game/balls.h"
#include "game/game.h"
#include "game/serve.h"
#include "game/state.h"
#include "platform/script/script.h"
#include "support/support.h"
#include "tools/checker/checker.h"
#include "tools/checker/foresight.h"
#include "tools/checker/player.h"
#include "tools/levels_text.h"

namespace {

LevelRecord Level(int time, const std::vector<std::string>& top) {
    std::string text = "NAME: ESSAI\nTIME: " + std::to_string(time) + "\nFREQUENCY: 0\nGRID:\n";
    for (size_t row = 0; row < 19; ++row)
        text += (row < top.size() ? top[row] : std::string(16, '.')) + "\n";
    LevelRecord level;
    TextError error;
    EXPECT_TRUE(LevelFromText(text, level, error)) << error.line << ": " << error.message;
    return level;
}

std::string Text(int time, const std::vector<std::string>& top) {
    LevelRecord level = Level(time, top);
    std::string text;
    std::vector<std::string> warnings;
    LevelToText(level, text, warnings);
    return text;
}

// A brick walled in by solid bricks, beside bricks that are easy to clear.
const std::vector<std::string> Sealed = {
    "................", "......444.......", "......414.......",
    "......444.......", "................", "22222......22222",
};
// Six rows of bricks: far more than ten seconds of play.
const std::vector<std::string> Crowded = {
    "................", "1111111111111111", "1111111111111111", "1111111111111111",
    "1111111111111111", "1111111111111111", "1111111111111111",
};
const std::vector<std::string> Easy = {"................", "....33333333...."};
// Three rows of bricks that take four hits each.
const std::vector<std::string> FourHits = {"................", "................",
                                           "5555555555555555", "5555555555555555",
                                           "5555555555555555"};
// The bricks of the pack's first level.
const std::vector<std::string> FirstLevel = {
    "................", "................", "................", "..111111111111..",
    "..222222222222..", "..333333333333..", "..222222222222..", "..111111111111..",
};
// A pocket in the top right corner: a ball that goes in comes round to the
// same place, angle and speed, off the corner's two walls and the field's edges.
const std::vector<std::string> Pocket = {"1..............1", "a..............a", "................",
                                         "..aaaaaaaaaaaa.."};

// The foresight steps a copy of the ball as MoveBall steps the ball: same
// place, same angle, lost in the same pass. The field holds only bricks that
// stay (solid and walls), so that the real step leaves it as the copy sees it.
TEST(Foresight, FollowsTheBallMoverStepByStep) {
    const LevelRecord level =
        Level(100, {"4444444444444444", "a..............a", "a..4.....b..4..a", "........c.......",
                    "...44......dd...", "a..............a"});
    Script script;
    int compared = 0, lost = 0, bounced = 0;
    script.Run([&] {
        SetUpLevel(level, CheckSettings{});
        game.paddleY = 190;  // as the serve leaves it
        game.paddleWidth = 20;
        game.paddleHeight = 5;
        std::mt19937 random(7);
        std::uniform_real_distribution<double> x(0, 312), y(10, 192), speed(0.5, 10);
        std::uniform_real_distribution<double> near(165, 190);
        std::uniform_int_distribution<int> angle(0, 255), kind(0, 2), paddle(0, 299), side(-25, 10);
        for (int i = 0; i < 4000; ++i) {
            const uint8_t k = uint8_t(kind(random));
            const uint8_t size = k == BallSmall ? 5 : k == BallNormal ? 7 : 9;
            // Every other ball starts just above the paddle, to meet it.
            const bool low = i % 2;
            const Ball start{x(random),
                             low ? near(random) : y(random),
                             speed(random),
                             uint8_t(angle(random)),
                             size,
                             size,
                             k};
            game.paddleX =
                uint16_t(low ? std::clamp(int(start.x) + side(random), 0, 299) : paddle(random));
            game.balls[1] = start;
            game.ballCount = 1;
            game.currentBall = 1;
            Ball copy = start;
            const StepResult step = StepBall(copy, game.paddleY);
            MoveBall(1);
            if (step.end == StepLost) {
                EXPECT_EQ(game.ballCount, 0) << i;
                ++lost;
                continue;
            }
            ASSERT_EQ(game.ballCount, 1) << i;
            const Ball& real = game.balls[1];
            uint8_t expected = copy.angle;
            if (step.end == StepPaddle && real.x + real.width >= game.paddleX &&
                real.x <= game.paddleX + game.paddleWidth) {
                expected = BouncedAngle(copy, game.paddleX, game.paddleWidth, game.paddleEffect);
                ++bounced;
            }
            EXPECT_EQ(real.x, copy.x) << i;
            EXPECT_EQ(real.y, copy.y) << i;
            EXPECT_EQ(real.angle, expected) << i;
            ++compared;
        }
    });
    EXPECT_GT(lost, 10);
    EXPECT_GT(bounced, 10);
    EXPECT_GT(compared, 3000);
}

// With the ball far up, a harmful capsule comes down on the paddle, and for
// the lose-a-ball one a life capsule beside it: the hand steps aside from the
// harmful one and fetches the other.
TEST(ComputerPlayer, FetchesALifeAndStepsAsideFromTheHarmfulOnes) {
    const LevelRecord level = Level(100, {"................", "....11111111...."});
    for (const CapsuleKind harmful : {CapsuleLoseBall, CapsuleNarrower}) {
        const bool life = harmful == CapsuleLoseBall;
        SCOPED_TRACE(life ? "lose a ball, a life beside it" : "narrower paddle alone");
        Script script;
        script.Seed(3).FrameRate(70);
        ComputerPlayer player(script, 3);
        int playFrames = 0;
        uint8_t width = 0;
        script.hand = [&](Script::HandMoment moment) {
            if (moment == Script::HandFrame && player.phase() == ComputerPlayer::PhasePlay) {
                if (++playFrames == 1) {
                    const int x = game.paddleX;
                    // Going up; or, alone with the narrower capsule, held still
                    // right above the paddle, which the hand would then not move.
                    game.balls[1] = life ? Ball{150, 30, 2.5, 192 + 10, 7, 7, BallNormal}
                                         : Ball{double(x + 6), 30, 0, 192 + 10, 7, 7, BallNormal};
                    // Over the paddle's middle, or its right end: a hand can
                    // leave that in the one pass it has once it sees the capsule land.
                    game.capsules[1] =
                        Capsule{uint16_t(x + (life ? 4 : 14)), 150, 2.5, 5, 5, harmful, 1};
                    const int lifeX = x < 160 ? x + 70 : x - 70;
                    if (life)
                        game.capsules[2] =
                            Capsule{uint16_t(lifeX), 120, 2.5, 13, 6, CapsuleLife, 1};
                    width = game.paddleWidth;
                }
                if (playFrames == 40) return false;
            }
            return player.Turn(moment);
        };
        EXPECT_EQ(script.Run([&] {
            SetUpLevel(level, CheckSettings{});
            ServeBall();
            while (PlayPass()) {
            }
        }),
                  ScriptReturned);
        EXPECT_EQ(playFrames, 40);
        EXPECT_EQ(game.ballCount, 1) << "the lose-a-ball capsule was caught";
        EXPECT_EQ(game.paddleWidth, width) << "the narrower capsule was caught";
        if (life) EXPECT_EQ(game.lives, 4) << "the life capsule was missed";
    }
}

// Every level of the pack is cleared by the computer player in at least one
// run, within the level's time limit counted from the first launch.
class ShippedLevel : public ::testing::TestWithParam<int> {};

TEST_P(ShippedLevel, IsClearedWithinItsTimeLimit) {
    const std::string file =
        std::string(ZELVANOR_BINARY_DIR) + "/data/" + LevelFileName(uint16_t(GetParam()));
    LevelRecord level;
    std::string error;
    ASSERT_TRUE(ReadLevelForCheck(file, level, error)) << error;
    std::string runs;
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        const RunResult r = PlayLevel(level, CheckSettings{}, seed);
        if (r.cleared && r.seconds <= level.timeLimit) return;
        runs += " [seed " + std::to_string(seed) + ": " + std::to_string(r.seconds) + " s, " +
                std::to_string(CountDestructible(r.end)) + " bricks left" +
                (r.timeUp ? ", time up" : "") + (r.trapped ? ", trapped" : "") + "]";
    }
    ADD_FAILURE() << file << " not cleared within " << level.timeLimit << " s:" << runs;
}

INSTANTIATE_TEST_SUITE_P(Pack, ShippedLevel, ::testing::Range(1, 51));

// Levels played as the game plays them: three lives, each lost to a fallen
// ball or to TIME UP, the bricks broken in one serve staying broken for the next.
TEST(CheckLevel, JudgesAsTheGamePlays) {
    struct Case {
        const char* what;
        LevelRecord level;
        int cleared;          // of 3 runs
        bool timeUps;         // some life was lost to TIME UP
        const char* verdict;  // its beginning
        const char* warning;  // a part of a warning ("" when none)
        const char* cells;    // where the ball circles ("" when nowhere)
    };
    const Case cases[] = {
        {"a brick sealed in by solid bricks", Level(60, Sealed), 0, true,
         "CANNOT BE CLEARED: 1 bricks never hit", "", ""},
        {"a time limit too short for three serves", Level(10, Crowded), 0, true,
         "CANNOT BE CLEARED: time up in 9 lives", "", ""},
        // One serve is not enough for either, three are.
        {"48 four-hit bricks, 130 s a serve", Level(130, FourHits), 3, true, "tight time", "", ""},
        {"the first level of the pack, 20 s a serve", Level(20, FirstLevel), 3, true, "tight time",
         "", ""},
        // The runs find the corner's circle; the ghosts also find balls
        // trapped above the long wall while a top corner's brick is left.
        {"a pocket in the top right corner", Level(60, Pocket), 3, true,
         "BALL CAN CIRCLE: 9 orbits of ghosts, in 3 runs", "",
         "2,1 2,16 4,3 4,4 4,5 4,6 4,7 4,8 4,9 4,10 4,11 4,13 4,14"},
        {"walls and nothing to break", Level(60, {"................", "aaaa....aaaa4444"}), 3,
         false, "ok", "nothing to break", ""},
        {"a row of bricks", Level(100, Easy), 3, false, "ok", "", ""},
        // Only the slot on the right lets a ball up, and every run's launch
        // finds the brick; but a ball can circle above the wall's right end
        // for ever without reaching it, which the ghosts find.
        {"one brick above a slotted wall",
         Level(60,
               {"................", "................", "1...............", "aaaaaaaaaaaaaaa."}),
         3, false, "BALL CAN CIRCLE: 3 orbits of ghosts, in 0 runs",
         "the 3 runs ended in only 1 different ways", "4,15"},
    };
    CheckSettings settings;
    settings.runs = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LevelReport r = CheckLevel(c.level, settings);
        EXPECT_EQ(r.cleared, c.cleared);
        EXPECT_EQ(r.verdict.substr(0, std::strlen(c.verdict)), c.verdict) << r.verdict;
        EXPECT_EQ(r.timeUps > 0, c.timeUps) << r.timeUps;
        EXPECT_LE(r.worstServe, r.timeLimit + 0.5) << "a serve ends at its time limit";
        if (c.cleared > 0) {
            EXPECT_LE(r.medianSeconds, r.worstSeconds);
        }
        if (c.timeUps && c.cleared > 0) {
            EXPECT_GT(r.medianSeconds, r.timeLimit) << "a game of more than one serve";
        }
        std::string warnings;
        for (const std::string& w : r.warnings) warnings += w + "\n";
        if (*c.warning) {
            EXPECT_NE(warnings.find(c.warning), std::string::npos) << warnings;
        }
        EXPECT_EQ(CellList(r.orbitCells), c.cells);
        EXPECT_EQ(r.Circles(), *c.cells != '\0');
    }
}

// The last brick breaks in the very pass in which the clock reaches 0: the
// pass ends with TIME UP, so on the last life the game is over before the
// next pass could find the level cleared.
TEST(PlayLevel, LastBrickAndTimeUpInOnePass) {
    const LevelRecord level = Level(100, {"................", ".......1........"});
    struct Case {
        int lives;
        bool clockRunsOut;
        bool cleared;
        int timeUps;
    };
    const Case cases[] = {
        {1, true, false, 1},
        {3, true, true, 1},
        {1, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lives) + " lives" + (c.clockRunsOut ? ", time up" : ""));
        CheckSettings settings;
        settings.lives = c.lives;
        const RunResult r = PlayLevel(level, settings, 1, [&] {
            // Below the brick of column 7, row 2, going straight up: the next
            // pass's probe meets it.
            game.balls[1] = Ball{146, 30, 5, 192, 7, 7, BallNormal};
            game.ballCount = 1;
            if (c.clockRunsOut) game.deadline = SecondsOfDay();
        });
        EXPECT_EQ(CountDestructible(r.end), 0);
        EXPECT_EQ(r.cleared, c.cleared);
        EXPECT_EQ(r.timeUps, c.timeUps);
        EXPECT_EQ(r.ballsLost, 0);
    }
}

// Each life is counted once, to what took it: a ball thrown past the paddle
// at the first pass of play, then the rest of the game on a level no run
// can clear.
TEST(PlayLevel, EachLifeLostIsCountedOnce) {
    for (const int lives : {1, 2, 3}) {
        SCOPED_TRACE(std::to_string(lives) + " lives");
        CheckSettings settings;
        settings.lives = lives;
        const RunResult r = PlayLevel(Level(10, Sealed), settings, 1, [] {
            // Far from the paddle and falling fast: out of the hand's reach.
            const double x = game.paddleX < 160 ? 300 : 10;
            game.balls[1] = Ball{x, 180, 10, 64, 7, 7, BallNormal};
            game.ballCount = 1;
        });
        EXPECT_FALSE(r.cleared);
        EXPECT_GE(r.ballsLost, 1);
        EXPECT_EQ(r.ballsLost + r.timeUps, lives);
    }
}

// The summary of the runs: the median of an even number of runs is the mean
// of the two middle ones, and runs that all end alike are warned of only when
// there are fewer different ends than half the runs.
TEST(CheckLevel, TheSummaryOfTheRuns) {
    CheckSettings settings;
    settings.searchOrbits = false;
    settings.runs = 2;
    const LevelRecord easy = Level(100, Easy);
    // Two seeds in a row whose games differ by more than a second.
    RunResult first = PlayLevel(easy, settings, 1), second;
    for (settings.firstSeed = 1; settings.firstSeed < 40; ++settings.firstSeed, first = second) {
        second = PlayLevel(easy, settings, settings.firstSeed + 1);
        if (std::abs(first.seconds - second.seconds) > 1) break;
    }
    ASSERT_TRUE(first.cleared && second.cleared);
    ASSERT_GT(std::abs(first.seconds - second.seconds), 1);
    const LevelReport r = CheckLevel(easy, settings);
    EXPECT_DOUBLE_EQ(r.medianSeconds, (first.seconds + second.seconds) / 2);
    EXPECT_DOUBLE_EQ(r.medianServe, (first.longestServe + second.longestServe) / 2);

    // Every run of this level goes the same way.
    settings.firstSeed = 1;
    const LevelRecord slotted =
        Level(60, {"................", "................", "1...............", "aaaaaaaaaaaaaaa."});
    for (const int runs : {2, 3}) {
        SCOPED_TRACE(std::to_string(runs) + " runs");
        settings.runs = runs;
        const LevelReport alike = CheckLevel(slotted, settings);
        EXPECT_EQ(alike.distinctRuns, 1);
        bool warned = false;
        for (const std::string& w : alike.warnings)
            warned |= w.find("different ways") != std::string::npos;
        EXPECT_EQ(warned, runs == 3) << "one end of " << runs << " runs";
    }
}

// Runs with other seeds go otherwise even when the first launch clears the level.
TEST(CheckLevel, RunsDiffer) {
    CheckSettings settings;
    settings.runs = 6;
    const LevelReport r = CheckLevel(Level(100, Easy), settings);
    EXPECT_GE(r.distinctRuns, 4);
    for (const std::string& w : r.warnings) ADD_FAILURE() << w;
}

// The runs start at the first seed asked for: a run the table reports can be
// played again alone.
TEST(CheckLevel, RunsStartAtTheFirstSeed) {
    const LevelRecord level = Level(100, Easy);
    CheckSettings settings;
    settings.runs = 1;
    for (uint32_t seed : {1u, 5u, 4000000000u}) {
        SCOPED_TRACE(seed);
        settings.firstSeed = seed;
        const LevelReport r = CheckLevel(level, settings);
        EXPECT_EQ(r.firstSeed, seed);
        EXPECT_EQ(r.worstServe, PlayLevel(level, settings, seed).longestServe);
    }
}

TEST(CheckLevel, DifficultyGrowsWithWhatAPlayerFeels) {
    LevelReport easy;
    easy.runs = 10;
    easy.cleared = 10;
    struct Case {
        const char* what;
        int cleared, ballsLost, timeUps;
        double share;
    };
    const Case harder[] = {
        {"fewer clears", 7, 0, 0, 0.3},
        {"balls lost", 10, 8, 0, 0.3},
        {"lives lost to the clock", 10, 0, 8, 0.3},
        {"more of the limit", 10, 0, 0, 0.9},
    };
    const double base = Difficulty(easy, 0.3);
    EXPECT_GT(base, 0);
    for (const Case& c : harder) {
        SCOPED_TRACE(c.what);
        LevelReport r = easy;
        r.cleared = c.cleared;
        r.ballsLost = c.ballsLost;
        r.timeUps = c.timeUps;
        EXPECT_GT(Difficulty(r, c.share), base + 3);
        EXPECT_LE(Difficulty(r, c.share), 100);
    }
}

TEST(CheckCommand, TableExitCodesAndFaults) {
    TempDir dir;
    WriteFileBytes("easy.txt", Text(100, Easy));
    WriteFileBytes("sealed.txt", Text(60, Sealed));
    WriteFileBytes("pocket.txt", Text(60, Pocket));
    WriteFileBytes("short-time.txt", Text(20, FirstLevel));
    WriteFileBytes("walls.txt", Text(60, {"aaaa............"}));
    WriteFileBytes("bad.txt", "NAME: X\nTIME: 100\nFREQUENCY: 0\nGRID:\n..@.\n");
    WriteFileBytes("short.lvl", std::string(10, '\0'));
    std::filesystem::create_directory("folder.txt");
    std::filesystem::create_directory("folder");
    {
        // a level file as the game reads it, and one with more after its record
        uint8_t bytes[LevelRecordSize];
        LevelToBytes(Level(100, Easy), bytes);
        const std::string record(reinterpret_cast<char*>(bytes), sizeof bytes);
        WriteFileBytes("niveau.031", record);
        WriteFileBytes("long.lvl", record + std::string(LevelRecordSize, '\x04'));
    }
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        const char* out;  // a part of what the table shows ("" when none is printed)
        const char* err;  // a part of the error lines ("" when none)
    };
    const Case cases[] = {
        {{"--runs", "2", "easy.txt", "niveau.031"}, 0, "2/2", ""},
        {{"--runs", "2", "--jobs", "2", "easy.txt", "sealed.txt"},
         1,
         "0/2",
         "sealed.txt: \"ESSAI\" cannot be cleared"},
        {{"--runs", "2", "pocket.txt"},
         1,
         "BALL CAN CIRCLE",
         "pocket.txt: \"ESSAI\" ball can circle: 9 orbits of 83571 ghosts, in 2 of 2 runs, off "
         "the cells (row,column) 2,1 2,16 4,3 4,4 4,5 4,6 4,7 4,8 4,9 4,10 4,11 4,13 4,14\n"},
        // The same through the worker processes' pipes.
        {{"--runs", "2", "--jobs", "2", "easy.txt", "pocket.txt"},
         1,
         "   83571      9  BALL CAN CIRCLE: 9 orbits of ghosts, in 2 runs",
         "pocket.txt: \"ESSAI\" ball can circle: 9 orbits of 83571 ghosts, in 2 of 2 runs, off "
         "the cells (row,column) 2,1 2,16 4,3 4,4 4,5 4,6 4,7 4,8 4,9 4,10 4,11 4,13 4,14\n"},
        {{"--runs", "1", "walls.txt"}, 0, "1/1", "walls.txt: \"ESSAI\" warning: nothing to break"},
        // The game reads the first record of a longer file.
        {{"--runs", "1", "long.lvl"}, 0, "1/1", ""},
        // In that order the second level is far easier than the first.
        {{"--runs", "2", "short-time.txt", "easy.txt"}, 0, "2/2", ""},
        {{"--runs", "2", "--rising", "short-time.txt", "easy.txt"},
         1,
         "2/2",
         "easy.txt: \"ESSAI\" difficulty "},
        {{"--runs", "2", "--rising", "easy.txt", "short-time.txt"}, 0, "2/2", ""},
        {{"easy.txt", "short.lvl"}, 1, "", "short.lvl: 10 bytes, a level file holds 358\n"},
        {{"bad.txt"}, 1, "", "bad.txt:"},
        {{"missing.lvl"}, 1, "", "missing.lvl: cannot read the file\n"},
        {{"folder.txt"}, 1, "", "folder.txt: cannot read the file\n"},
        {{"folder"}, 1, "", "folder: cannot read the file\n"},
        {{"--runs", "0", "easy.txt"}, 2, "", "--runs wants a whole number from 1 to 100000\n"},
        {{"--runs", "2", "--seed", "1545", "easy.txt"}, 0, "seeds 1545 to 1546\n", ""},
        {{"--runs", "3", "--jobs", "2", "--seed", "7", "easy.txt", "niveau.031"},
         0,
         "seeds 7 to 9\n",
         ""},
        {{"--runs", "2", "easy.txt"}, 0, "seeds 1 to 2\n", ""},
        // Each option's range holds its ends.
        {{"--runs", "1", "--seed", "4000000000", "--effect", "255", "easy.txt"},
         0,
         "seeds 4000000000 to 4000000000\n",
         ""},
        {{"--seed", "0", "easy.txt"}, 2, "", "--seed wants a whole number from 1 to 4000000000\n"},
        {{"--seed", "4000000001", "easy.txt"}, 2, "", "--seed wants a whole number"},
        {{"--speed", "fast", "easy.txt"}, 2, "", "--speed wants a number from 0.1 to 100\n"},
        {{"--effect", "300", "easy.txt"}, 2, "", "--effect wants a whole number from 0 to 255\n"},
        {{"--fast", "easy.txt"}, 2, "", "unknown option --fast"},
        {{"easy.txt", "--runs"}, 2, "", "--runs wants a whole number"},
        {{"--runs", "2.5", "easy.txt"}, 2, "", "--runs wants a whole number"},
        {{}, 2, "", "usage"},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        std::string line;
        for (const auto& a : c.arguments) line += a + " ";
        SCOPED_TRACE(line);
        EXPECT_EQ(CheckCommand(c.arguments, out, err), c.exitCode);
        if (*c.out) {
            EXPECT_NE(out.str().find(c.out), std::string::npos) << out.str();
        } else {
            EXPECT_EQ(out.str(), "");
        }
        if (*c.err) {
            EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
            if (c.exitCode == 1 && !*c.out) {
                const std::string e = err.str();
                EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << "one line";
            }
        } else {
            EXPECT_EQ(err.str(), "");
        }
    }
}

// The worker processes' pipes carry the whole report: the same table and
// the same lines, every warning of every level, as in one process.
TEST(CheckCommand, WorkersReportAsOneProcessDoes) {
    TempDir dir;
    WriteFileBytes("easy.txt", Text(100, Easy));
    // Two warnings: a ball that circles, and runs that all end alike.
    WriteFileBytes("slotted.txt", Text(60, {"................", "................",
                                            "1...............", "aaaaaaaaaaaaaaa."}));
    std::string outs[2], errs[2];
    for (int jobs = 1; jobs <= 2; ++jobs) {
        std::ostringstream out, err;
        EXPECT_EQ(
            CheckCommand({"--runs", "3", "--jobs", std::to_string(jobs), "slotted.txt", "easy.txt"},
                         out, err),
            1);
        outs[jobs - 1] = out.str();
        errs[jobs - 1] = err.str();
    }
    EXPECT_EQ(outs[1], outs[0]);
    EXPECT_EQ(errs[1], errs[0]);
    EXPECT_NE(errs[0].find("slotted.txt: \"ESSAI\" warning: a ball that circles"),
              std::string::npos)
        << errs[0];
    EXPECT_NE(errs[0].find("slotted.txt: \"ESSAI\" warning: the 3 runs ended in only 1"),
              std::string::npos)
        << errs[0];
}

}  // namespace
