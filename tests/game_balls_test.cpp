// Ball motion: the paddle's deflection, the edges, the loss at the bottom,
// brick probes, the big ball, the erase of the old image, the extra ball, and
// balls at absurd speeds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "game/bricks.h"
#include "game/pixel.h"
#include "play_fixture.h"

namespace {

void FillField(uint8_t kind) {
    for (int col = 0; col < 16; ++col)
        for (int row = 1; row <= 19; ++row) Cell(game.level, col, row) = kind;
}

int CountCells(uint8_t kind) {
    int n = 0;
    for (int col = 0; col < 16; ++col)
        for (int row = 1; row <= 19; ++row) n += Cell(game.level, col, row) == kind;
    return n;
}

// The paddle at x 150, width 20, effect 50. Each ball is placed so that after
// its move it is at (x, y); its x is set a hair off whole numbers where t
// would otherwise sit on a truncation boundary.
TEST(MoveBall, PaddleDeflection) {
    struct Case {
        const char* what;
        uint8_t angle;
        double x, y;
        uint8_t expected;
        int beeps;
    };
    const Case cases[] = {
        {"straight down, centred: the mirror image", 64, 157, 183, 192, 1},
        {"straight down, left of centre: t = 25", 64, 146.99, 183, 167, 1},
        {"straight down, right of centre: t = -25", 64, 167.01, 183, 217, 1},
        {"too flat to the left is raised to 148", 110, 146.99, 183, 148, 1},
        {"too flat to the right becomes 236", 20, 167.01, 183, 236, 1},
        {"angle 0 counts as moving down", 0, 157, 183, 236, 1},
        {"x + w = paddleX still touches", 64, 143, 183, 157, 1},
        {"x = paddleX + paddleWidth still touches", 64, 170, 183, 224, 1},
        {"one pixel short on the left", 64, 142.9, 183, 64, 0},
        {"past the right end", 64, 170.1, 183, 64, 0},
        {"moving up passes through", 192, 157, 183, 192, 0},
        {"top exactly on the paddle's top", 64, 157, 190, 192, 1},
        {"top already below the paddle's top passes", 10, 157, 190.5, 10, 0},
        {"next bottom edge short of the paddle", 64, 157, 180.9, 64, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script s;
        RunOnPlayfield(s, [&] {
            const double speed = 2;
            Ball& ball =
                OnlyBall(MakeBall(c.x - AngleTable.cosTable[c.angle] * speed,
                                  c.y - AngleTable.sinTable[c.angle] * speed, c.angle, speed));
            MoveBall(1);
            EXPECT_EQ(ball.angle, c.expected);
            EXPECT_NEAR(ball.x, c.x, 1e-9) << "the paddle does not move the ball";
            EXPECT_EQ(game.ballCount, 1);
        });
        EXPECT_EQ(TonesAt(s, BrickTone), c.beeps);
    }
}

// The limits of the way off the paddle, each side of each bound: a ball
// coming straight down (angle 64) leaves at 192 - t, with paddleEffect 255
// so that t can reach past 128.
TEST(MoveBall, PaddleDeflectionLimits) {
    struct Case {
        int t;
        uint8_t expected;
    };
    const Case cases[] = {
        {129, 236},  // 63 is too flat to the right
        {128, 148},  // 64 would go on down
        {44, 148},  {43, 149}, {-43, 235}, {-44, 236},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        Script s;
        RunOnPlayfield(s, [&] {
            game.paddleEffect = 255;
            // Half a step off the wanted t, so that it truncates to it.
            const double x = 157 - (c.t + (c.t < 0 ? -0.5 : 0.5)) * 20.0 / 255;
            Ball& ball = OnlyBall(MakeBall(x - AngleTable.cosTable[64] * 2, 181, 64, 2));
            MoveBall(1);
            EXPECT_EQ(ball.angle, c.expected);
        });
    }
}

TEST(MoveBall, EdgesOfThePlayfield) {
    struct Case {
        const char* what;
        double x, y;
        uint8_t angle;
        uint8_t expected;
        double expectedX, expectedY;
        int beeps;
    };
    const double r = 2 * std::sqrt(0.5);  // one step of 2 at 45 degrees
    const Case cases[] = {
        {"left edge", 1, 100, 128, 0, 2, 100, 1},
        {"right edge", 310, 100, 0, 128, 310, 100, 1},
        {"top line", 100, 12, 192, 64, 100, 12, 1},
        {"top-left corner: both", 1, 12, 160, 32, r, 10 + r, 2},
        {"free flight", 100, 100, 0, 0, 102, 100, 0},
        // The next step would end exactly on the line: no bounce yet.
        {"left edge reached exactly", 4, 100, 128, 128, 2, 100, 0},
        {"right edge reached exactly", 308, 100, 0, 0, 310, 100, 0},
        {"right edge passed by half a pixel", 308.5, 100, 0, 128, 310, 100, 1},
        {"top line reached exactly", 100, 14, 192, 192, 100, 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script s;
        RunOnPlayfield(s, [&] {
            Ball& ball = OnlyBall(MakeBall(c.x, c.y, c.angle, 2));
            MoveBall(1);
            EXPECT_EQ(ball.angle, c.expected);
            EXPECT_NEAR(ball.x, c.expectedX, 1e-9);
            EXPECT_NEAR(ball.y, c.expectedY, 1e-9);
        });
        EXPECT_EQ(TonesAt(s, BrickTone), c.beeps);
    }
}

// Lost at the bottom: the balls behind close up, the slot above the new count
// keeps a copy of the former last ball, and the lost ball's image is gone.
TEST(MoveBall, LostBallClosesUpTheArray) {
    struct Case {
        uint8_t lost;
        double after[3];  // x of slots 1 to 3 afterwards
    };
    const Case cases[] = {{1, {100, 200, 200}}, {2, {50, 200, 200}}, {3, {50, 100, 200}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.lost));
        Script s;
        RunOnPlayfield(s, [&] {
            const double xs[3] = {50, 100, 200};
            for (int slot = 1; slot <= 3; ++slot)
                game.balls[slot] = MakeBall(xs[slot - 1], 100, 200, 2);
            Ball& lost = game.balls[c.lost];
            lost.y = 195;  // its box reaches past the page's bottom
            lost.angle = 64;
            DrawBall(PixelOf(lost.x), PixelOf(lost.y), lost.kind);
            ASSERT_EQ(ComposedAt(int(lost.x), 199), NormalBallColour);
            game.ballCount = 3;
            game.currentBall = c.lost;
            MoveBall(c.lost);
            EXPECT_EQ(game.ballCount, 2);
            for (int slot = 1; slot <= 3; ++slot)
                EXPECT_EQ(game.balls[slot].x, c.after[slot - 1]) << slot;
            const int lx = int(xs[c.lost - 1]);
            EXPECT_EQ(ComposedAt(lx, 195), BackgroundAt(lx, 195));
            EXPECT_EQ(ComposedAt(lx + 6, 199), BackgroundAt(lx + 6, 199));
        });
        EXPECT_TRUE(s.tones.empty()) << "a lost ball makes no sound";
    }
}

// The bottom test comes first: a small ball at speed 10 whose step ends just
// above the paddle's reach is lost at the next step, over the paddle.
TEST(MoveBall, FastBallSlipsPastThePaddle) {
    struct Case {
        double startY;
        bool deflected;
    };
    // From 174 the bottom edge would end exactly on 199 at the next step: still
    // in play, so the paddle deflects it.
    const Case cases[] = {{164.5, false}, {165.5, true}, {174, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startY);
        Script s;
        RunOnPlayfield(s, [&] {
            Ball& ball = OnlyBall(MakeBall(155, c.startY, 64, 10, BallSmall));
            MoveBall(1);
            EXPECT_EQ(ball.angle != 64, c.deflected);
            if (c.deflected) return;
            EXPECT_EQ(game.ballCount, 1);
            MoveBall(1);
            EXPECT_EQ(game.ballCount, 0);
        });
    }
}

// Both probes look ahead with the angle and speed of that moment: the first
// bounce turns the second probe, and a speed brick found by the first one
// lengthens the second.
TEST(MoveBall, ProbesHitBricksAndBounce) {
    struct Brick {
        int col, row;
        uint8_t kind, after;  // kind 0: no brick
    };
    struct Case {
        const char* what;
        double x, y;
        Brick bricks[2];
        int32_t score;
        uint8_t expected;
        double speed;
        int beeps;
    };
    // Every ball is a normal one at angle 32 and speed 5.
    const Case cases[] = {
        // Centre (98, 98): the x probe lands in (5, 9), then the y probe in (4, 10).
        {"both probes, two bricks", 95, 95, {{5, 9, 1, 0}, {4, 10, 1, 0}}, 20, 160, 5, 2},
        // Centre (96, 96): both probes land in (4, 9); a kind 5 there is hit twice.
        {"both probes, one cell hit twice", 93, 93, {{4, 9, 5, 7}, {0, 0, 0, 0}}, 0, 160, 5, 2},
        // Centre (98, 96.3): at speed 5 the y probe would stop at y 99.84, in
        // the empty (4, 9); the faster brick makes it 100.19, in (4, 10).
        {"a faster brick lengthens the y probe",
         95,
         93.3,
         {{5, 9, 9, 9}, {4, 10, 1, 0}},
         10,
         160,
         5.5,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script s;
        RunOnPlayfield(s, [&] {
            for (const Brick& b : c.bricks)
                if (b.kind) Cell(game.level, b.col, b.row) = b.kind;
            game.bricksLeft = 2;
            Ball& ball = OnlyBall(MakeBall(c.x, c.y, 32, 5));
            MoveBall(1);
            EXPECT_EQ(ball.angle, c.expected);
            EXPECT_EQ(game.score, c.score);
            EXPECT_DOUBLE_EQ(ball.speed, c.speed);
            for (const Brick& b : c.bricks) {
                if (b.kind) {
                    EXPECT_EQ(Cell(game.level, b.col, b.row), b.after) << b.col << "," << b.row;
                }
            }
        });
        EXPECT_EQ(TonesAt(s, BrickTone), c.beeps);
    }
}

// A big ball keeps its angle through every brick; it is silent on the bricks
// that stay (4, 9, 10). Moving right along y, both probes fall in the cell
// under its centre, so a brick that stays is hit twice.
TEST(MoveBall, BigBallPassesThroughBricks) {
    struct Case {
        uint8_t kind;
        uint8_t after;
        double speed;
        int beeps;
    };
    const Case cases[] = {
        {1, 0, 3, 1},     {5, 7, 3, 2},   {4, 4, 3, 0},  {9, 9, 3 * 1.1 * 1.1, 0},
        {10, 10, 2.5, 0}, {22, 22, 3, 2}, {11, 0, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        Script s;
        RunOnPlayfield(s, [&] {
            Cell(game.level, 4, 9) = c.kind;
            game.bricksLeft = 10;
            Ball& ball = OnlyBall(MakeBall(90, 95, 0, 3, BallBig));
            MoveBall(1);
            EXPECT_EQ(ball.angle, 0);
            EXPECT_EQ(Cell(game.level, 4, 9), c.after);
            EXPECT_DOUBLE_EQ(ball.speed, c.speed);
            EXPECT_DOUBLE_EQ(ball.x, 90 + c.speed);
        });
        EXPECT_EQ(TonesAt(s, BrickTone), c.beeps);
    }
}

// A probe in column 16 or in row 0 finds no brick: with every other cell full,
// the ball neither hits nor bounces there.
TEST(MoveBall, ProbesOutsideTheFieldFindNothing) {
    struct Case {
        const char* what;
        double x, y;
        uint8_t angle;
        int emptyCol, emptyRow;  // the ball's own cells are empty
        uint8_t expected;
        double expectedX, expectedY;
    };
    const Case cases[] = {
        {"x probe in column 16", 313, 100, 0, 15, -1, 128, 307, 100},
        {"y probe in row 0", 100, 10.5, 192, 5, 1, 64, 100, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script s;
        RunOnPlayfield(s, [&] {
            FillField(1);
            for (int col = 0; col < 16; ++col)
                for (int row = 1; row <= 19; ++row)
                    if (col == c.emptyCol && (c.emptyRow < 0 || row == c.emptyRow))
                        Cell(game.level, col, row) = 0;
            const int bricks = CountCells(1);
            Ball& ball = OnlyBall(MakeBall(c.x, c.y, c.angle, 5));
            MoveBall(1);
            EXPECT_EQ(CountCells(1), bricks);
            EXPECT_EQ(game.score, 0);
            EXPECT_EQ(ball.angle, c.expected);
            EXPECT_NEAR(ball.x, c.expectedX, 1e-9);
            EXPECT_NEAR(ball.y, c.expectedY, 1e-9);
        });
    }
}

// x from -19 to -1 is column 0: a ball at the left edge whose horizontal probe
// lands just left of the page still hits the brick in column 0 and bounces.
TEST(MoveBall, AProbeJustLeftOfThePageHitsColumnZero) {
    Script s;
    RunOnPlayfield(s, [&] {
        Cell(game.level, 0, 10) = 1;
        game.bricksLeft = 1;
        Ball& ball = OnlyBall(MakeBall(0.3, 98, 148, 5));
        // The probe's x: 0.3 + 3 + cos(148) x 5.
        ASSERT_NEAR(0.3 + 3 + AngleTable.cosTable[148] * 5, -1.11, 0.01);
        MoveBall(1);
        EXPECT_EQ(Cell(game.level, 0, 10), 0);
        EXPECT_EQ(game.score, 10);
        EXPECT_EQ(game.bricksLeft, 0);
        EXPECT_EQ(ball.angle, 236);
    });
    EXPECT_EQ(TonesAt(s, BrickTone), 1);
}

// The erase restores the box from the background and redraws the cells under
// x, y, x + w and y + h: a ball wholly inside cell (4, 9) also has the cells
// right of and below it redrawn, and nothing further.
TEST(MoveBall, EraseRestoresTheBoxAndTheCornerCells) {
    Script s;
    RunOnPlayfield(s, [&] {
        Cell(game.level, 5, 10) = 3;
        Cell(game.level, 6, 10) = 3;
        std::fill_n(PageMemory(PageCompose), PageSize, uint8_t(7));
        OnlyBall(MakeBall(93, 93, 192, 1));
        MoveBall(1);
        EXPECT_EQ(ComposedAt(93, 93), BackgroundAt(93, 93));    // cell (4, 9)
        EXPECT_EQ(ComposedAt(119, 90), BackgroundAt(119, 90));  // cell (5, 9)
        EXPECT_EQ(ComposedAt(80, 109), BackgroundAt(80, 109));  // cell (4, 10)
        EXPECT_EQ(ComposedAt(100, 100), 3);                     // cell (5, 10), its brick
        EXPECT_EQ(ComposedAt(119, 109), 3);
        EXPECT_EQ(ComposedAt(120, 100), 7);  // cell (6, 10) is left alone
        EXPECT_EQ(ComposedAt(79, 93), 7);    // and so is (3, 9)
        EXPECT_EQ(ComposedAt(93, 89), 7);    // and (4, 8)
    });
}

TEST(DrawBall, EachKindItsSpriteAndSize) {
    struct Case {
        uint8_t kind;
        int size;
        uint8_t colour;
    };
    const Case cases[] = {{BallSmall, 5, SmallBallColour},
                          {BallNormal, 7, NormalBallColour},
                          {BallBig, 9, BigBallColour},
                          {3, 0, 0},
                          {255, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        Script s;
        RunOnPlayfield(s, [&] {
            // The sprites' top-left corners are colour 0: the background shows there.
            for (int x : {0, 5, 12}) PageMemory(PageSprites)[x + 320 * 160] = 0;
            DrawBall(40, 50, c.kind);
            for (int y = 49; y <= 60; ++y)
                for (int x = 39; x <= 50; ++x) {
                    const bool inside = x >= 40 && x < 40 + c.size && y >= 50 && y < 50 + c.size &&
                                        !(x == 40 && y == 50);
                    ASSERT_EQ(ComposedAt(x, y), inside ? c.colour : BackgroundAt(x, y))
                        << x << "," << y;
                }
        });
    }
}

TEST(AddBall, TenBallsChangeNothingAndDrawNoRandomNumber) {
    std::vector<uint16_t> plain, afterAdd;
    Script a;
    a.Seed(42);
    a.Run([&] {
        for (int i = 0; i < 4; ++i) plain.push_back(RandomBelow(1000));
    });
    Script b;
    b.Seed(42);
    RunOnPlayfield(b, [&] {
        for (int slot = 1; slot <= 10; ++slot) game.balls[slot] = MakeBall(10 * slot, 50, 200, 5);
        game.ballCount = 10;
        AddBall();
        EXPECT_EQ(game.ballCount, 10);
        for (int slot = 1; slot <= 10; ++slot) EXPECT_EQ(game.balls[slot].x, 10 * slot);
        for (int i = 0; i < 4; ++i) afterAdd.push_back(RandomBelow(1000));
    });
    EXPECT_EQ(afterAdd, plain);
}

// Every new ball sits centred on the paddle, leaves at 220, and has its
// kind's size and speed; over a 5-pixel paddle at the left edge it starts at
// x = 0, -1 or -2 and is drawn and moved clipped to the page.
TEST(AddBall, NewBallsSitOnThePaddle) {
    struct Look {
        int size;
        double speed;
    };
    const Look looks[3] = {{5, 10}, {7, 5}, {9, 2.5}};
    struct Case {
        uint16_t paddleX;
        uint8_t paddleWidth;
    };
    const Case cases[] = {{150, 20}, {0, 5}, {64, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.paddleWidth));
        Script s;
        RunOnPlayfield(s, [&] {
            game.paddleX = c.paddleX;
            game.paddleWidth = c.paddleWidth;
            game.ballCount = 1;
            game.balls[1] = MakeBall(100, 100, 200, 5);
            for (int n = 2; n <= 10; ++n) {
                AddBall();
                ASSERT_EQ(game.ballCount, n);
                const Ball& ball = game.balls[n];
                ASSERT_LE(ball.kind, 2);
                const Look& look = looks[ball.kind];
                EXPECT_EQ(ball.width, look.size);
                EXPECT_EQ(ball.height, look.size);
                EXPECT_DOUBLE_EQ(ball.speed, look.speed);
                EXPECT_EQ(ball.angle, 220);
                EXPECT_EQ(ball.x, c.paddleX + (c.paddleWidth - look.size) / 2);
                EXPECT_EQ(ball.y, 190 - look.size);
                DrawBall(PixelOf(ball.x), PixelOf(ball.y), ball.kind);
                const uint8_t colours[3] = {SmallBallColour, NormalBallColour, BigBallColour};
                EXPECT_EQ(ComposedAt(std::max(0, int(ball.x)), 189), colours[ball.kind]);
            }
            for (uint8_t slot = 1; slot <= game.ballCount; ++slot) {
                game.currentBall = slot;
                MoveBall(slot);
            }
        });
    }
}

// No speed is too large: the ball may leave the playfield, but nothing is
// drawn or erased outside the pages and every position stays a number.
TEST(MoveBall, AbsurdSpeedsStayOnThePages) {
    const double speeds[] = {1000, 1e6, 1e300, std::numeric_limits<double>::infinity()};
    const uint8_t angles[] = {0, 1, 30, 64, 100, 128, 160, 192, 220, 250};
    for (double speed : speeds) {
        SCOPED_TRACE(speed);
        Script s;
        RunOnPlayfield(s, [&] {
            game.baseSpeed = speed;
            FillField(5);
            for (int pass = 0; pass < 20; ++pass) {
                if (game.ballCount == 0) {
                    for (uint8_t angle : angles) {
                        ++game.ballCount;
                        game.balls[game.ballCount] = MakeBall(150, 150, angle, speed);
                    }
                }
                for (uint8_t slot = 1; slot <= game.ballCount;) {
                    const uint8_t before = game.ballCount;
                    game.currentBall = slot;
                    MoveBall(slot);
                    if (game.ballCount == before) ++slot;
                }
                for (uint8_t slot = 1; slot <= game.ballCount; ++slot) {
                    const Ball& ball = game.balls[slot];
                    ASSERT_FALSE(std::isnan(ball.x) || std::isnan(ball.y));
                    DrawBall(PixelOf(ball.x), PixelOf(ball.y), ball.kind);
                }
            }
        });
    }
}

}  // namespace
