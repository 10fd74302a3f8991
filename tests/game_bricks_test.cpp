// The brick rules: what one hit does to each kind, explosions and their
// chains, the speed bricks' cap and floor, and the cell under a point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "game/bricks.h"
#include "play_fixture.h"

namespace {

// The colour DrawCell leaves at a pixel of a cell holding `kind` (the sheet's
// brick pixels hold their kind).
uint8_t CellPixel(int x, int y, uint8_t kind) {
    return kind ? kind : BackgroundAt(x, y);
}

TEST(HitCell, EachKindOfBrick) {
    struct Case {
        uint8_t kind;
        int32_t points;
        uint8_t after;
        int bricksGone;
        bool capsule;  // optionFrequency 1: every brick that may release one does
        double speedFactor;
    };
    const Case cases[] = {
        {0, 0, 0, 0, false, 1},     {1, 10, 0, 1, true, 1},     {2, 20, 0, 1, true, 1},
        {3, 30, 0, 1, true, 1},     {4, 0, 4, 0, false, 1},     {5, 0, 6, 0, false, 1},
        {6, 0, 7, 0, false, 1},     {7, 0, 8, 0, false, 1},     {8, 80, 0, 1, true, 1},
        {9, 0, 9, 0, false, 1.1},   {10, 0, 10, 0, false, 0.9}, {11, 0, 0, 1, false, 1},
        {12, 300, 0, 1, true, 1},   {21, 300, 0, 1, true, 1},   {22, 0, 22, 0, false, 1},
        {255, 0, 255, 0, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        Script s;
        RunOnPlayfield(s, [&] {
            std::fill_n(PageMemory(PageCompose), PageSize, uint8_t(7));
            game.optionFrequency = 1;
            game.bricksLeft = 50;
            game.score = 1000;
            OnlyBall(MakeBall(100, 150, 200, 5));
            Cell(game.level, 7, 6) = c.kind;
            HitCell(7, 6);
            EXPECT_EQ(game.score, 1000 + c.points);
            EXPECT_EQ(Cell(game.level, 7, 6), c.after);
            EXPECT_EQ(game.bricksLeft, 50 - c.bricksGone);
            EXPECT_EQ(game.capsules[1].active != 0, c.capsule);
            EXPECT_DOUBLE_EQ(game.balls[1].speed, 5 * c.speedFactor);
            // Redrawn: background and the brick left there, over whatever page 1 held.
            EXPECT_EQ(ComposedAt(140, 60), CellPixel(140, 60, c.after));
            EXPECT_EQ(ComposedAt(159, 69), CellPixel(159, 69, c.after));
        });
        EXPECT_TRUE(s.tones.empty()) << "a hit makes no sound of its own";
    }
}

TEST(HitCell, RedrawsTheCellOverWhatPageOneHeld) {
    Script s;
    RunOnPlayfield(s, [&] {
        Cell(game.level, 15, 19) = 22;                // a sprite of the sheet's second row
        PageMemory(PageSprites)[100 + 320 * 10] = 0;  // its corner is colour 0
        std::fill_n(PageMemory(PageCompose), PageSize, uint8_t(7));
        HitCell(15, 19);
        for (int y = 190; y < 200; ++y)
            for (int x = 300; x < 320; ++x)
                ASSERT_EQ(ComposedAt(x, y), x == 300 && y == 190 ? BackgroundAt(x, y) : 22)
                    << x << "," << y;
        EXPECT_EQ(ComposedAt(299, 195), 7);
        EXPECT_EQ(ComposedAt(310, 189), 7);
        // An empty cell gets its background back.
        HitCell(0, 1);
        EXPECT_EQ(ComposedAt(0, 10), BackgroundAt(0, 10));
        EXPECT_EQ(ComposedAt(19, 19), BackgroundAt(19, 19));
        EXPECT_EQ(ComposedAt(20, 19), 7);
    });
}

TEST(HitCell, CellsOutsideTheFieldAreIgnored) {
    struct Case {
        uint8_t col, row;
    };
    const Case cases[] = {{16, 5}, {255, 5}, {3, 0}, {3, 20}, {255, 0}, {16, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.col) << "," << int(c.row));
        Script s;
        RunOnPlayfield(s, [&] {
            for (int col = 0; col < 16; ++col)
                for (int row = 1; row <= 19; ++row) Cell(game.level, col, row) = 11;
            game.bricksLeft = 304;
            std::fill_n(PageMemory(PageCompose), PageSize, uint8_t(7));
            HitCell(c.col, c.row);
            EXPECT_EQ(game.bricksLeft, 304);
            EXPECT_EQ(std::count(PageMemory(PageCompose), PageMemory(PageCompose) + PageSize, 7),
                      PageSize);
        });
    }
}

// An explosive brick in a field of plain bricks destroys exactly the
// neighbours that lie inside the field.
TEST(HitCell, ExplosionHitsOnlyNeighboursInsideTheField) {
    struct Case {
        uint8_t col, row;
        int neighbours;
    };
    const Case cases[] = {{0, 1, 3},   {15, 1, 3}, {0, 19, 3}, {15, 19, 3}, {0, 10, 5},
                          {15, 10, 5}, {7, 1, 5},  {7, 19, 5}, {7, 10, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.col) << "," << int(c.row));
        Script s;
        RunOnPlayfield(s, [&] {
            for (int col = 0; col < 16; ++col)
                for (int row = 1; row <= 19; ++row) Cell(game.level, col, row) = 1;
            Cell(game.level, c.col, c.row) = 11;
            game.bricksLeft = 304;
            HitCell(c.col, c.row);
            int empty = 0;
            for (int col = 0; col < 16; ++col)
                for (int row = 1; row <= 19; ++row) {
                    const bool near = std::abs(col - c.col) <= 1 && std::abs(row - c.row) <= 1;
                    EXPECT_EQ(Cell(game.level, col, row), near ? 0 : 1) << col << "," << row;
                    empty += Cell(game.level, col, row) == 0;
                }
            EXPECT_EQ(empty, c.neighbours + 1);
            EXPECT_EQ(game.score, 10 * c.neighbours);  // the explosive brick scores nothing
            EXPECT_EQ(game.bricksLeft, 304 - c.neighbours - 1);
            // Every destroyed neighbour is redrawn as background.
            for (int col = 0; col < 16; ++col) {
                for (int row = 1; row <= 19; ++row) {
                    if (Cell(game.level, col, row) != 0) continue;
                    EXPECT_EQ(ComposedAt(20 * col + 5, 10 * row + 5),
                              BackgroundAt(20 * col + 5, 10 * row + 5));
                }
            }
        });
    }
}

// The neighbours are hit column by column from the left, each from the top
// down: with a capsule from every brick, the capsules take the free slots in
// that order, and when the slots run out the last neighbours get none.
TEST(HitCell, ExplosionHitsItsNeighboursColumnByColumn) {
    struct Place {
        int col, row;
    };
    struct Case {
        const char* what;
        uint8_t col, row;             // the explosive brick
        int freeSlots;                // the first slots taken, the last ones free
        std::vector<Place> capsules;  // the cells of the capsules in slots 11 - freeSlots on
    };
    const Case cases[] = {
        {"in the middle",
         7,
         5,
         10,
         {{6, 4}, {6, 5}, {6, 6}, {7, 4}, {7, 6}, {8, 4}, {8, 5}, {8, 6}}},
        {"three slots free", 7, 5, 3, {{6, 4}, {6, 5}, {6, 6}}},
        {"five slots free", 7, 5, 5, {{6, 4}, {6, 5}, {6, 6}, {7, 4}, {7, 6}}},
        {"on the left edge, top row", 0, 1, 10, {{0, 2}, {1, 1}, {1, 2}}},
        {"on the right edge", 15, 9, 10, {{14, 8}, {14, 9}, {14, 10}, {15, 8}, {15, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script s;
        RunOnPlayfield(s, [&] {
            for (int col = 0; col < 16; ++col)
                for (int row = 1; row <= 19; ++row) Cell(game.level, col, row) = 2;
            Cell(game.level, c.col, c.row) = 11;
            game.optionFrequency = 1;
            game.bricksLeft = 304;
            const int firstFree = 11 - c.freeSlots;
            for (int slot = 1; slot < firstFree; ++slot) game.capsules[slot].active = 1;
            HitCell(c.col, c.row);
            for (size_t n = 0; n < c.capsules.size(); ++n) {
                const Capsule& capsule = game.capsules[firstFree + int(n)];
                SCOPED_TRACE(n);
                ASSERT_EQ(capsule.active, 1);
                // Centred on its cell, whatever its kind's size.
                EXPECT_EQ(capsule.x + capsule.width / 2, 20 * c.capsules[n].col + 10);
                EXPECT_EQ(int(capsule.y) + capsule.height / 2, 10 * c.capsules[n].row + 5);
            }
            for (int slot = firstFree + int(c.capsules.size()); slot <= 10; ++slot)
                EXPECT_EQ(game.capsules[slot].active, 0) << slot;
            // Every neighbour is destroyed, with a capsule or without.
            EXPECT_EQ(game.score, 20 * (c.col == 7 ? 8 : c.col == 0 ? 3 : 5));
        });
    }
}

// A group of explosive bricks goes off from one hit, and a cell next to
// several of them is hit once for each.
TEST(HitCell, ChainsHitACellOnceForEachExplodingNeighbour) {
    struct Case {
        const char* what;
        uint8_t target;
        int explosives;  // in a row at (4..4+n-1, 5); the target is at (5, 6)
        uint8_t after;
        int32_t score;
        double speed;
    };
    const Case cases[] = {
        {"plain brick destroyed once", 1, 2, 0, 10, 4},
        {"kind 5 hit twice", 5, 2, 7, 0, 4},
        {"kind 6 hit three times", 6, 3, 0, 80, 4},
        {"speed brick hit three times", 9, 3, 9, 0, 4 * 1.1 * 1.1 * 1.1},
        {"slower brick hit twice", 10, 2, 10, 0, 4 * 0.9 * 0.9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script s;
        RunOnPlayfield(s, [&] {
            game.balls[3] = MakeBall(10, 10, 0, 4);
            game.currentBall = 3;
            for (int i = 0; i < c.explosives; ++i) Cell(game.level, 4 + i, 5) = 11;
            Cell(game.level, 5, 6) = c.target;
            game.bricksLeft = 100;
            HitCell(4, 5);
            for (int i = 0; i < c.explosives; ++i) EXPECT_EQ(Cell(game.level, 4 + i, 5), 0);
            EXPECT_EQ(Cell(game.level, 5, 6), c.after);
            EXPECT_EQ(game.score, c.score);
            EXPECT_DOUBLE_EQ(game.balls[3].speed, c.speed);
            const int targetGone = c.after == 0 ? 1 : 0;
            EXPECT_EQ(game.bricksLeft, 100 - c.explosives - targetGone);
        });
    }
}

TEST(HitCell, SpeedBricksHoldTheSpeedWithinHalfAndTwiceTheBase) {
    struct Case {
        const char* what;
        double start;
        uint8_t bricks[3];  // hit in this order, 0 = none
        double expected;
    };
    const Case cases[] = {
        {"small ball at twice the base is not sped up", 10, {9, 0, 0}, 10},
        {"big ball at half the base is not slowed", 2.5, {10, 0, 0}, 2.5},
        {"slowed to 1.8 x, back to 1.98 x", 10, {10, 9, 0}, 10 * 0.9 * 1.1},
        {"and the next speed-up stops at 2 x", 10, {10, 9, 9}, 10},
        {"just under the floor", 2.7, {10, 0, 0}, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script s;
        RunOnPlayfield(s, [&] {
            OnlyBall(MakeBall(10, 10, 0, c.start));
            for (uint8_t kind : c.bricks) {
                if (!kind) break;
                Cell(game.level, 2, 2) = kind;
                HitCell(2, 2);
            }
            EXPECT_DOUBLE_EQ(game.balls[1].speed, c.expected);
        });
    }
}

// Column and row round toward zero: x from -19 to -1 is column 0, a real
// cell; column 16, row 0 (y from -9 to 9) and farther off are empty.
TEST(CellKindAt, PointsOutsideTheFieldAreEmpty) {
    struct Case {
        int32_t x, y;
        uint8_t kind;
    };
    const Case cases[] = {
        {0, 10, 1},    {319, 199, 1},    {-1, 50, 1},     {-19, 199, 1},      {-19, 10, 1},
        {-20, 50, 0},  {-19, 9, 0},      {320, 50, 0},    {339, 50, 0},       {50, 9, 0},
        {50, 0, 0},    {50, -1, 0},      {50, -10, 0},    {-1, -1, 0},        {50, 200, 0},
        {319, 200, 0}, {-100000, 50, 0}, {50, 100000, 0}, {INT32_MIN, 50, 0}, {50, INT32_MIN, 0},
    };
    Script s;
    RunOnPlayfield(s, [&] {
        for (int col = 0; col < 16; ++col)
            for (int row = 1; row <= 19; ++row) Cell(game.level, col, row) = 1;
        for (const Case& c : cases) EXPECT_EQ(CellKindAt(c.x, c.y), c.kind) << c.x << "," << c.y;
        Cell(game.level, 3, 7) = 17;
        EXPECT_EQ(CellKindAt(60, 70), 17);
        EXPECT_EQ(CellKindAt(79, 79), 17);
        EXPECT_EQ(CellKindAt(80, 79), 1);
    });
}

}  // namespace
