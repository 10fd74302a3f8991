// Shots of the cannon: the rise, the end under the status line, the brick
// they hit (with the speed bricks acting on the last moved ball), and chains.
#include <gtest/gtest.h>

#include "game/shots.h"
#include "play_fixture.h"

namespace {

TEST(MoveShots, FlightAndHits) {
    struct Case {
        const char* what;
        double y, speed;
        uint8_t brick;  // in cell (5, 9), y 90..99; 0 none
        bool flying;
        uint8_t cellAfter;
        int32_t score;
        double ballSpeed;  // of balls[currentBall] = slot 2
        int beeps;
    };
    const Case cases[] = {
        {"free rise", 150, 5, 0, true, 0, 0, 5, 0},
        {"reaches y 10 exactly", 15, 5, 0, true, 0, 0, 5, 0},
        {"ends below y 10", 12, 5, 0, false, 0, 0, 5, 0},
        {"plain brick", 100, 5, 1, false, 0, 10, 5, 1},
        {"solid brick stays", 100, 5, 4, false, 4, 0, 5, 1},
        {"faster brick", 100, 5, 9, false, 9, 0, 5.5, 1},
        {"slower brick", 100, 5, 10, false, 10, 0, 4.5, 1},
        {"multi-hit brick", 100, 5, 5, false, 6, 0, 5, 1},
        {"inert brick", 100, 5, 30, false, 30, 0, 5, 1},
        {"a fast shot skips a brick", 101, 12, 1, true, 1, 0, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script s;
        RunOnPlayfield(s, [&] {
            std::fill_n(PageMemory(PageCompose), PageSize, uint8_t(7));
            Cell(game.level, 5, 9) = c.brick;
            // A brick above too, but not for the fast shot, which jumps over (5, 9).
            Cell(game.level, 5, 8) = 1;
            if (c.speed > 10) Cell(game.level, 5, 8) = 0;
            game.bricksLeft = 10;
            for (int slot = 1; slot <= 3; ++slot) game.balls[slot] = MakeBall(10, 50, 200, 5);
            game.ballCount = 3;
            game.currentBall = 2;
            game.shots[1] = Shot{105, c.y, c.speed, 1};
            MoveShots();
            const Shot& shot = game.shots[1];
            EXPECT_EQ(shot.active, c.flying ? 1 : 0);
            EXPECT_EQ(Cell(game.level, 5, 9), c.cellAfter);
            EXPECT_EQ(game.score, c.score);
            EXPECT_DOUBLE_EQ(game.balls[2].speed, c.ballSpeed);
            EXPECT_EQ(game.balls[1].speed, 5);
            EXPECT_EQ(game.balls[3].speed, 5);
            // The old pixel is background again; nothing is drawn on the status line.
            EXPECT_EQ(ComposedAt(105, int(c.y)), BackgroundAt(105, int(c.y)));
            for (int y = 0; y < 10; ++y) EXPECT_EQ(ComposedAt(105, y), 7);
            const int newY = int(c.y - c.speed);
            if (c.flying) {
                EXPECT_EQ(ComposedAt(105, newY), ShotColour);
            } else if (newY >= 10) {
                // The cell's redraw took the shot's pixel away.
                EXPECT_EQ(ComposedAt(105, newY),
                          c.cellAfter ? c.cellAfter : BackgroundAt(105, newY));
            }
        });
        EXPECT_EQ(TonesAt(s, BrickTone), c.beeps);
    }
}

// A shot sets off an explosive group like a ball; the speed brick in the
// blast acts on balls[currentBall]. Shots move in slot order, so the second
// shot finds its brick already gone and flies on.
TEST(MoveShots, ChainsAndSlotOrder) {
    Script s;
    RunOnPlayfield(s, [&] {
        Cell(game.level, 5, 9) = 11;
        Cell(game.level, 6, 9) = 1;
        Cell(game.level, 4, 10) = 9;
        game.bricksLeft = 3;
        game.balls[1] = MakeBall(10, 50, 200, 4);
        game.balls[2] = MakeBall(10, 50, 200, 4);
        game.ballCount = 2;
        game.currentBall = 1;
        game.shots[1] = Shot{105, 100, 5, 1};
        game.shots[2] = Shot{125, 100, 5, 1};
        MoveShots();
        EXPECT_EQ(game.shots[1].active, 0);
        EXPECT_EQ(game.shots[2].active, 1);
        EXPECT_EQ(Cell(game.level, 5, 9), 0);
        EXPECT_EQ(Cell(game.level, 6, 9), 0);
        EXPECT_EQ(Cell(game.level, 4, 10), 9);
        EXPECT_EQ(game.score, 10);
        EXPECT_EQ(game.bricksLeft, 1);
        EXPECT_DOUBLE_EQ(game.balls[1].speed, 4.4);
        EXPECT_EQ(game.balls[2].speed, 4);
        EXPECT_EQ(ComposedAt(125, 95), ShotColour);
    });
    EXPECT_EQ(TonesAt(s, BrickTone), 1);
}

}  // namespace
