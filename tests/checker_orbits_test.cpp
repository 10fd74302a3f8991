// The checker's orbit search: its ghosts against the ball mover itself, the
// circling and frozen balls it names in copies of levels of the pack as they
// were when the search was written, and the frozen ball's cause, played by
// MoveBall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "game/balls.h"
#include "game/state.h"
#include "platform/script/script.h"
#include "tools/checker/checker.h"
#include "tools/checker/orbits.h"
#include "tools/levels_text.h"

namespace {

LevelRecord Fixture(const std::string& name) {
    const std::string file = std::string(ZELVANOR_SOURCE_DIR) + "/tests/fixtures/levels/" + name;
    LevelRecord level;
    std::string error;
    EXPECT_TRUE(ReadLevelForCheck(file, level, error)) << error;
    return level;
}

LevelRecord Level(const std::vector<std::string>& top) {
    std::string text = "NAME: ESSAI\nTIME: 100\nFREQUENCY: 0\nGRID:\n";
    for (size_t row = 0; row < 19; ++row)
        text += (row < top.size() ? top[row] : std::string(16, '.')) + "\n";
    LevelRecord level;
    TextError error;
    EXPECT_TRUE(LevelFromText(text, level, error)) << error.line << ": " << error.message;
    return level;
}

void ServedPaddle() {
    game.paddleWidth = 20;
    game.paddleHeight = 5;
    game.paddleX = 150;
    game.paddleY = 190;
}

// A ghost steps as MoveBall steps the ball: same place, angle and speed while
// it flies; it leaves where MoveBall would change the field or meet the
// paddle's line. The field holds every kind of brick that stays, speed bricks
// among them, and bricks to destroy.
TEST(OrbitSearch, GhostsStepAsTheBallMover) {
    const LevelRecord level =
        Level({"9999aaaa4444AAAA", "a..............a", "a..9..1..A..4..a", "....B...5...9...",
               "...44......AA...", "a.......3......a", "..9.9.9.A.A.A..."});
    Script script;
    int flying = 0, breaks = 0, paddle = 0;
    script.Run([&] {
        SetUpLevel(level, CheckSettings{});
        ServedPaddle();
        std::mt19937 random(11);
        std::uniform_real_distribution<double> x(0, 312), y(10, 192), speed(2.5, 10);
        std::uniform_int_distribution<int> angle(0, 255), kind(0, 2), paddleX(0, 299);
        for (int i = 0; i < 20000; ++i) {
            const uint8_t k = uint8_t(kind(random));
            const uint8_t size = k == BallSmall ? 5 : k == BallNormal ? 7 : 9;
            const Ball start{x(random), y(random), speed(random), uint8_t(angle(random)), size,
                             size,      k};
            game.level = level;
            game.paddleX = uint16_t(paddleX(random));
            game.balls[1] = start;
            game.ballCount = 1;
            game.currentBall = 1;
            Ball ghost = start;
            const GhostEnd end = StepGhost(ghost);
            MoveBall(1);
            const bool fieldChanged =
                std::memcmp(game.level.cells, level.cells, sizeof level.cells) != 0;
            if (end == GhostBreaks) {
                EXPECT_TRUE(fieldChanged) << i;
                ++breaks;
                continue;
            }
            EXPECT_FALSE(fieldChanged) << i;
            if (end == GhostPaddle) {
                ++paddle;
                continue;
            }
            ASSERT_EQ(game.ballCount, 1) << i;
            const Ball& real = game.balls[1];
            EXPECT_EQ(real.x, ghost.x) << i;
            EXPECT_EQ(real.y, ghost.y) << i;
            EXPECT_EQ(real.speed, ghost.speed) << i;
            EXPECT_EQ(real.angle, ghost.angle) << i;
            ++flying;
        }
    });
    // Each way out is taken often enough to be tried.
    EXPECT_GT(breaks, 200);
    EXPECT_GT(paddle, 500);
    EXPECT_GT(flying, 10000);
}

TEST(OrbitSearch, SpeedsOfTheSpeedBricks) {
    const LevelRecord plain = Level({"1111............"}), faster = Level({"1119............"});
    EXPECT_EQ(GhostSpeeds(plain, 5, 2), (std::vector<double>{2.5, 5, 10}));
    const std::vector<double> speeds = GhostSpeeds(faster, 5, 2);
    // Up to two hits of either speed brick from each ball kind's speed, held
    // within half and twice the ball speed.
    for (double speed : {2.5, 2.75, 3.025, 4.05, 4.5, 4.95, 5.0, 5.5, 6.05, 8.1, 9.0, 9.9, 10.0}) {
        SCOPED_TRACE(speed);
        EXPECT_TRUE(std::any_of(speeds.begin(), speeds.end(),
                                [&](double s) { return std::abs(s - speed) < 1e-9; }));
    }
    for (double speed : speeds) {
        EXPECT_GE(speed, 2.5);
        EXPECT_LE(speed, 10);
    }
}

// Levels as the pack held them when their balls were seen circling with some
// seeds and not with others; the search names them whatever the seed.
TEST(OrbitSearch, NamesTheCirclingLevelsWithTheirCells) {
    struct Case {
        const char* file;
        const char* cells;   // where the ghosts circle ("" when nowhere)
        const char* frozen;  // where they stand frozen ("" when nowhere)
    };
    const Case cases[] = {
        {"001.txt", "", ""},
        // Between the three solid walls and the field's edges.
        {"007.txt", "7,1 7,2 7,3 7,4 7,7 7,8 7,9 7,10 7,13 7,14 7,15 7,16", ""},
        // Off the speed bricks of the top corners and in the middle.
        {"008.txt", "2,1 2,16 7,4 7,13 12,1 12,16", "2,1 2,16"},
        // The castle's battlements.
        {"011.txt", "2,2 2,4 2,6 2,11 2,13 2,15 3,3 3,5 3,12 3,14", "2,15"},
        {"022.txt",
         "1,4 1,6 1,7 1,8 1,9 1,11 2,4 2,6 2,11 3,3 3,6 3,7 3,8 3,11 4,2 4,6 4,11 5,3 5,4 5,7 5,8 "
         "5,9 5,13 5,14",
         ""},
        {"027.txt", "1,4 1,7 1,9 1,13 2,4 2,7 2,10 3,4 3,7 3,13 4,10 5,4 5,7", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        LevelReport report;
        SearchLevelOrbits(Fixture(c.file), CheckSettings{}, report);
        EXPECT_GT(report.ghosts, 80000);
        EXPECT_EQ(CellList(report.ghostCells), c.cells);
        EXPECT_EQ(report.ghostOrbits > 0, *c.cells != '\0');
        EXPECT_EQ(CellList(report.frozenCells), c.frozen);
        EXPECT_EQ(report.ghostFrozen > 0, *c.frozen != '\0');
        for (const std::string& w : report.warnings)
            EXPECT_EQ(w.find("does not play again"), std::string::npos) << w;
    }
}

// Level 47's ball circles in rare runs between the wall of row 1 and the
// chest's right wall, back and forth along one line: a cycle it enters after
// a bounce off a brick, which no ghost from the paddle comes to. The ghosts
// off the bricks find it; a level without walls stays clean.
TEST(OrbitSearch, GhostsOffTheBricksFindWhatThePaddleDoesNot) {
    struct Case {
        const char* file;
        bool bounces;
        bool circles;
    };
    const Case cases[] = {
        {"047.txt", false, false},
        {"047.txt", true, true},
        {"001.txt", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.bounces ? " with bounces" : ""));
        CheckSettings settings;
        settings.bounces = c.bounces;
        LevelReport report;
        SearchLevelOrbits(Fixture(c.file), settings, report);
        EXPECT_EQ(report.ghostOrbits > 0, c.circles);
        EXPECT_EQ(report.ghostBounceOrbits, c.bounces ? report.ghostOrbits : 0);
        if (c.circles) {
            // The cells the runs' circling ball bounced off.
            EXPECT_TRUE(report.ghostCells.met[10][0]) << CellList(report.ghostCells);
            EXPECT_TRUE(report.ghostCells.met[15][5]) << CellList(report.ghostCells);
        }
    }
}

// An orbit counts only while a brick to destroy can be left where the ball
// never goes. Above a wall with a slot at its right end, a ball can circle
// off the wall's last cell: while the one brick lies far from there it can
// stay for ever; right above that cell, every way there meets it.
TEST(OrbitSearch, AnOrbitNeedsABrickItNeverReads) {
    struct Case {
        const char* what;
        const char* brickRow;  // the row above the wall
        const char* cells;     // where the ghosts circle ("" when nowhere)
    };
    const Case cases[] = {
        {"the brick at the left end, out of the way", "1...............", "4,15"},
        {"the brick in the middle, out of the way", ".......1........", "4,15"},
        {"the brick right above the wall's last cell", "..............1.", ""},
        {"the brick above the slot", "...............1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelReport report;
        SearchLevelOrbits(
            Level({"................", "................", c.brickRow, "aaaaaaaaaaaaaaa."}),
            CheckSettings{}, report);
        EXPECT_EQ(CellList(report.ghostCells), c.cells);
    }
    LevelReport report;
    SearchLevelOrbits(Level({"................", "aaaa....aaaa4444"}), CheckSettings{}, report);
    EXPECT_EQ(report.ghostOrbits, 0) << "nothing to break";
}

// The frozen ball of level 8 (seed 1545) and of level 11 (seed 1496), played
// by MoveBall: the probe throws the ball back off the brick, the move takes it
// one step towards the corner, and the edge tests put it back, each by one
// step of the same length, so that it comes back to the very same state.
TEST(FrozenBall, TheRulesHoldItInPlace) {
    struct Case {
        const char* what;
        const char* file;
        Ball ball;
        int period;
        uint8_t column, row;  // the brick it stands against, counted from 0 and 1
        uint8_t brick;
    };
    const AngleTableType& t = ExactAngleTable;
    const Case cases[] = {
        // Up-left after both probes (angle 169): the left edge test puts x at
        // -cos[169]*10 and the top one y at 10 - sin[215]*10, inside row 2.
        {"level 8, beside the faster brick of the top left corner", "008.txt",
         Ball{-t.cosTable[169] * 10, 10 - t.sinTable[215] * 10, 10, 41, 7, 7, BallNormal}, 1, 0, 2,
         BrickFaster},
        {"level 11, under the castle's top right battlement", "011.txt",
         Ball{297.10292869500586, 20.699952397741946, 10, 105, 5, 5, BallSmall}, 3, 14, 2, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LevelRecord level = Fixture(c.file);
        Script script;
        script.Run([&] {
            CheckSettings settings;
            SetUpLevel(level, settings);
            ServedPaddle();
            // The bricks around it broken, as the run had them.
            for (auto& column : game.level.cells)
                for (uint8_t& kind : column)
                    if (IsDestructible(kind)) kind = BrickEmpty;
            ASSERT_EQ(game.level.cells[c.column][c.row - 1], c.brick);
            game.balls[1] = c.ball;
            game.ballCount = 1;
            for (int pass = 1; pass <= 3 * c.period; ++pass) {
                game.currentBall = 1;
                MoveBall(1);
                ASSERT_EQ(game.ballCount, 1);
                const Ball& b = game.balls[1];
                const bool back = b.x == c.ball.x && b.y == c.ball.y && b.angle == c.ball.angle &&
                                  b.speed == c.ball.speed;
                EXPECT_EQ(back, pass % c.period == 0) << "pass " << pass;
            }
        });
    }
}

// The runs of level 8 with seed 1545 and of level 11 with seed 1496 name
// their frozen balls (back every pass, and every third) and the bricks.
TEST(FrozenBall, TheRunNamesIt) {
    struct Case {
        const char* file;
        uint32_t seed;
        const char* cell;  // the brick, as "row,column"
    };
    const Case cases[] = {{"008.txt", 1545, "2,1"}, {"011.txt", 1496, "2,15"}};
    CheckSettings settings;
    settings.searchOrbits = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const RunResult r = PlayLevel(Fixture(c.file), settings, c.seed);
        EXPECT_GT(r.frozen, 0);
        EXPECT_NE((" " + CellList(r.orbitCells) + " ").find(std::string(" ") + c.cell + " "),
                  std::string::npos)
            << CellList(r.orbitCells);
    }
}

// The run's watch for circling balls waits while anything else moves: a
// capsule falling (here in the last of their places) or a shot flying can
// still change the game, so the clock is not run out on a ball that stands
// frozen meanwhile. The ball is level 8's frozen one, the last brick far
// from it, one life to play.
TEST(FrozenBall, TheWatchWaitsForCapsulesAndShots) {
    LevelRecord level = Fixture("008.txt");
    for (auto& column : level.cells)
        for (uint8_t& kind : column)
            if (IsDestructible(kind)) kind = BrickEmpty;
    Cell(level, 10, 5) = 1;
    const AngleTableType& t = ExactAngleTable;
    const Ball frozen{-t.cosTable[169] * 10, 10 - t.sinTable[215] * 10, 10, 41, 7, 7, BallNormal};
    struct Case {
        const char* what;
        void (*add)();
        bool cleared;  // before the ball could be found frozen
        int serves;    // at least
    };
    const Case cases[] = {
        {"nothing else in play", [] {}, false, 1},
        // Under the last brick, rising: it breaks it.
        {"a shot flying",
         [] {
             game.shots[1] = Shot{210, 150, 5, 1};
         },
         true, 1},
        // Over the paddle: caught, a second life, so a second serve.
        {"a life capsule falling",
         [] {
             game.capsules[MaxCapsules] =
                 Capsule{uint16_t(game.paddleX + 4), 150, 2.5, 13, 6, CapsuleLife, 1};
         },
         false, 2},
    };
    CheckSettings settings;
    settings.lives = 1;
    settings.searchOrbits = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r = PlayLevel(level, settings, 1, [&] {
            game.balls[1] = frozen;
            game.ballCount = 1;
            c.add();
        });
        EXPECT_GE(r.serves, c.serves);
        if (c.cleared) {
            EXPECT_TRUE(r.cleared);
            EXPECT_EQ(r.frozen, 0);
        } else {
            EXPECT_GT(r.frozen, 0);
        }
    }
}

// Still play is play with no brick broken and no ball at the paddle; a ball is
// at the paddle within one step of its top, as the pass samples it.
TEST(CheckLevel, AFastBallCrossingThePaddlesRowsIsAtThePaddle) {
    struct Case {
        const char* what;
        double y, speed;
        uint8_t size;
        bool near;
    };
    const Case cases[] = {
        {"a small ball at 10 a pass, its lowest sample at 187", 182, 10, 5, true},
        {"the same ball a step higher", 174, 10, 5, false},
        {"a normal ball at 5 a pass, 5 above the paddle", 178, 5, 7, true},
        {"the same ball 6 above", 177, 5, 7, false},
        {"a slow big ball, 2 above", 179, 1.25, 9, true},
        {"the same ball 3 above", 178, 1.25, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Ball ball{100, c.y, c.speed, 64, c.size, c.size, BallNormal};
        EXPECT_EQ(NearPaddle(ball, 190), c.near);
    }
}

}  // namespace
