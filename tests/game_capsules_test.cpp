// Capsules: the release and its random draws, the kind by draw, the fall, the
// catch, every effect, and their pictures.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/capsules.h"
#include "play_fixture.h"

namespace {

// Takes the next n values off the random stream. Two runs with the same seed should continue with
// equal lists only when both have already made the same number of draws, so comparing lists shows
// what the code in between consumed.
std::vector<uint16_t> Draws(int n) {
    std::vector<uint16_t> draws;
    for (int i = 0; i < n; ++i) draws.push_back(RandomBelow(1000));
    return draws;
}

// The kind of a draw 0..99.
uint8_t KindOfDraw(uint16_t draw) {
    // Each entry is the lowest draw of its kind, so the gap to the next entry is that kind's
    // percentage: kind 5 holds 43..62, which is 20%. For draw 62 the loop passes 2, 3, 13, 23 and
    // 43 and stops before 63, giving 5. The check on kind < 11 keeps kind + 1 inside the table, so
    // 98 and 99 end at kind 11.
    const uint16_t firstDraw[12] = {0, 2, 3, 13, 23, 43, 63, 67, 71, 86, 94, 98};
    uint8_t kind = 0;
    while (kind < 11 && draw >= firstDraw[kind + 1]) ++kind;
    return kind;
}

// Builds a falling capsule directly, without SpawnCapsule's draws. The size is looked up in
// CapsuleRects, so kind must be a valid index there; the closing 1 sets the active flag.
Capsule MakeCapsule(uint8_t kind, uint16_t x, double y, double speed) {
    const SheetRect& r = CapsuleRects[kind];
    return Capsule{x, y, speed, uint8_t(r.w), uint8_t(r.h), kind, 1};
}

TEST(SpawnCapsule, CentredOnTheCellInTheFirstFreeSlot) {
    struct Case {
        uint8_t col, row;
        uint16_t taken;  // bit n: capsule slot n already falling
        int slot;
    };
    // 0x6 takes slots 1 and 2, so the new capsule goes to 3. 0x3FC takes 2 to 9 and leaves 1 and
    // 10 free, and the lower one must win.
    const Case cases[] = {{0, 1, 0, 1}, {15, 19, 0, 1}, {7, 5, 0x6, 3}, {7, 5, 0x3FC, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.col) << "," << int(c.row));
        Script s;
        RunOnPlayfield(s, [&] {
            // A draw below 1 can only be 0, so the capsule comes whatever the seed and the case
            // tests only slot, size and place.
            game.optionFrequency = 1;
            for (int slot = 1; slot <= 10; ++slot)
                game.capsules[slot].active = (c.taken >> slot) & 1;
            SpawnCapsule(c.col, c.row);
            const Capsule& capsule = game.capsules[c.slot];
            ASSERT_EQ(capsule.active, 1);
            // Keeps the CapsuleRects lookup below in range: a failed ASSERT returns from the
            // lambda, and the loop then goes on with the next case.
            ASSERT_LE(capsule.kind, 11);
            const SheetRect& r = CapsuleRects[capsule.kind];
            EXPECT_EQ(capsule.width, r.w);
            EXPECT_EQ(capsule.height, r.h);
            // A cell is 20 by 10, so its middle lies 10 right and 5 down from its corner. The half
            // size is an integer division: a picture of 13 by 6 in cell (0, 1) lands at x = 10 - 6
            // = 4 and y = 15 - 3 = 12.
            EXPECT_EQ(capsule.x, 20 * c.col + 10 - r.w / 2);
            EXPECT_EQ(capsule.y, 10 * c.row + 5 - r.h / 2);
            EXPECT_EQ(capsule.speed, 2.5);
            int falling = 0;
            for (int slot = 1; slot <= 10; ++slot) falling += game.capsules[slot].active;
            EXPECT_EQ(falling, std::popcount(c.taken) + 1) << "one capsule from one brick";
        });
    }
}

// Frequency 0 draws nothing; with every slot falling only the first draw is
// made; otherwise one chance in `optionFrequency`.
TEST(SpawnCapsule, RandomDraws) {
    struct Case {
        const char* what;
        uint8_t frequency;
        bool allTaken;
        int firstDraws;  // how many RandomBelow calls the reference makes first
    };
    const Case cases[] = {
        {"frequency 0", 0, false, 0},
        {"every slot falling", 3, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint16_t> reference, after;
        // Script a makes the expected first draws by hand and script b lets SpawnCapsule make
        // them, both from seed 9. Equal values afterwards mean that SpawnCapsule took exactly as
        // many numbers.
        Script a;
        a.Seed(9);
        a.Run([&] {
            for (int i = 0; i < c.firstDraws; ++i) RandomBelow(c.frequency);
            reference = Draws(4);
        });
        Script b;
        b.Seed(9);
        RunOnPlayfield(b, [&] {
            game.optionFrequency = c.frequency;
            for (int slot = 1; slot <= 10; ++slot) game.capsules[slot].active = c.allTaken;
            SpawnCapsule(5, 5);
            for (int slot = 1; slot <= 10; ++slot)
                EXPECT_EQ(game.capsules[slot].active, c.allTaken ? 1 : 0);
            // Must be read inside the same run, right after SpawnCapsule, since any other draw in
            // between would shift the list.
            after = Draws(4);
        });
        EXPECT_EQ(after, reference);
    }
    // With frequency 4 a capsule comes exactly when the first draw is 0.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        // The same seed gives both scripts the same first number, so the draw made here predicts
        // whether the capsule in script b appears.
        uint16_t first = 0;
        Script a;
        a.Seed(seed);
        a.Run([&] { first = RandomBelow(4); });
        Script b;
        b.Seed(seed);
        RunOnPlayfield(b, [&] {
            game.optionFrequency = 4;
            SpawnCapsule(5, 5);
            EXPECT_EQ(game.capsules[1].active, first == 0 ? 1 : 0) << seed;
        });
    }
}

// The second draw, 0..99, picks the kind: 2% life, 1% two lives, ... 2% 300 points.
TEST(SpawnCapsule, KindByDraw) {
    std::set<int> kindsSeen;
    // The rarest kind has a 1% chance, about 15 hits in 1500 seeds, which is what lets the final
    // check ask for all twelve kinds.
    for (uint32_t seed = 1; seed <= 1500; ++seed) {
        uint16_t draw = 0;
        Script a;
        a.Seed(seed);
        a.Run([&] {
            // Stands in for the chance draw that SpawnCapsule makes first with frequency 1. Its
            // result is always 0, but it has to be made so that the next call reads the same
            // number as the kind draw.
            RandomBelow(1);
            draw = RandomBelow(100);
        });
        Script b;
        b.Seed(seed);
        b.Run([&] {
            ResetGameState();
            game.optionFrequency = 1;
            SpawnCapsule(3, 3);
            ASSERT_EQ(game.capsules[1].kind, KindOfDraw(draw)) << "draw " << draw;
        });
        kindsSeen.insert(KindOfDraw(draw));
    }
    EXPECT_EQ(kindsSeen.size(), 12u) << "every kind was drawn at least once";
}

// The two cells under the old image are redrawn before the fall; a capsule
// past 199 - height leaves.
TEST(MoveCapsules, FallRepairAndFallingOut) {
    struct Case {
        uint8_t kind;
        double y;
        bool secondRowRedrawn;
        bool stillFalling;
    };
    const Case cases[] = {
        {4, 50, false, true},     // rows 50..54, one cell
        {4, 57, true, true},      // rows 57..61, two cells
        {0, 190.5, false, true},  // 193 is not past 199 - 6
        {0, 191, false, false},   // 193.5 is
        {4, 191.5, false, true},  // 194 is not past 194
        {4, 192, false, false},   // 194.5 is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        Script s;
        RunOnPlayfield(s, [&] {
            // Colour 7 marks pixels that nobody has redrawn: a cell still showing it was left
            // alone by MoveCapsules.
            std::fill_n(PageMemory(PageCompose), PageSize, uint8_t(7));
            // The brick in column 5, row 5 covers x 100..119 and y 50..59, under the capsule at x
            // = 105. Repairing that cell must bring back the brick, not bare background.
            Cell(game.level, 5, 5) = 2;
            game.capsules[1] = MakeCapsule(c.kind, 105, c.y, 2.5);
            // With the capsule at x = 105, the paddle at the left edge cannot catch it, so in the
            // low cases it can only fall on or leave.
            game.paddleX = 0;  // well away
            MoveCapsules();
            const Capsule& capsule = game.capsules[1];
            EXPECT_EQ(capsule.active, c.stillFalling ? 1 : 0);
            if (c.stillFalling) {
                EXPECT_EQ(capsule.y, c.y + 2.5);
            }
            // The cell under the top, with its brick; the one below only when
            // the capsule reached into it.
            const int row = int(c.y) / 10;
            EXPECT_EQ(ComposedAt(100, 10 * row), row == 5 ? 2 : BackgroundAt(100, 10 * row));
            // Row 19 is the last one; the cell below it would start at y = 200, outside the page.
            if (row < 19) {
                const int y = 10 * row + 10;
                EXPECT_EQ(ComposedAt(100, y), c.secondRowRedrawn ? BackgroundAt(100, y) : 7);
            }
        });
    }
}

TEST(MoveCapsules, CatchTest) {
    struct Case {
        const char* what;
        uint16_t x;
        double y;  // before the fall of 2
        uint16_t paddleY;
        uint8_t paddleHeight;
        bool caught;
    };
    // Touching edges count as a catch. With the paddle at x = 150 and 20 wide, a left edge at 170
    // is caught and 171 is not. Heights are judged after the fall: under the flying paddle 107
    // becomes 109 = 100 + 9 and is caught, while 108 becomes 110 and is missed.
    const Case cases[] = {
        {"centred above", 155, 183, 190, 5, true},
        {"still too high", 155, 180, 190, 5, false},
        {"next bottom edge exactly on the paddle's top", 155, 181, 190, 5, true},
        {"top already below the paddle's top", 155, 191, 190, 5, true},
        {"right edge on the paddle's left", 145, 183, 190, 5, true},
        {"a pixel short on the left", 144, 183, 190, 5, false},
        {"left edge on the paddle's right", 170, 183, 190, 5, true},
        {"a pixel past the right", 171, 183, 190, 5, false},
        {"flying paddle high up", 155, 93, 100, 9, true},
        {"top exactly on a flying paddle's bottom", 155, 107, 100, 9, true},
        {"under a flying paddle", 155, 108, 100, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script s;
        RunOnPlayfield(s, [&] {
            game.paddleY = c.paddleY;
            game.paddleHeight = c.paddleHeight;
            game.capsules[1] = MakeCapsule(CapsuleExtraBall, c.x, c.y, 2);
            // Starting from one ball makes the effect visible: a catch must both free the slot and
            // raise the count to 2, and a miss must do neither.
            game.ballCount = 1;
            MoveCapsules();
            EXPECT_EQ(game.capsules[1].active, c.caught ? 0 : 1);
            EXPECT_EQ(game.ballCount, c.caught ? 2 : 1);
        });
        EXPECT_EQ(TonesAt(s, CatchTone), c.caught ? 1 : 0);
    }
}

// Every effect, caught by the normal paddle at (150, 190) unless the case sets
// another mode; the paddle's old place (its width x 10 rows) is background again.
TEST(MoveCapsules, Effects) {
    struct Case {
        const char* what;
        uint8_t kind;
        uint8_t lives, balls, mode;
        uint8_t expectedLives, expectedBalls, expectedMode, expectedWidth;
        int32_t points;
        bool pointerMoved;
    };
    // Limits differ by effect. One life is refused only at 99, but two lives are refused already
    // at 98 rather than cut to 99. On a cannon both wider and narrower just bring back the normal
    // paddle at width 20.
    const Case cases[] = {
        {"life", CapsuleLife, 3, 1, PaddleNormal, 4, 1, PaddleNormal, 20, 0, false},
        {"life at 98", CapsuleLife, 98, 1, PaddleNormal, 99, 1, PaddleNormal, 20, 0, false},
        {"life at 99", CapsuleLife, 99, 1, PaddleNormal, 99, 1, PaddleNormal, 20, 0, false},
        {"two lives", CapsuleTwoLives, 3, 1, PaddleNormal, 5, 1, PaddleNormal, 20, 0, false},
        {"two lives at 97", CapsuleTwoLives, 97, 1, PaddleNormal, 99, 1, PaddleNormal, 20, 0,
         false},
        {"two lives at 98", CapsuleTwoLives, 98, 1, PaddleNormal, 98, 1, PaddleNormal, 20, 0,
         false},
        {"two lives at 99", CapsuleTwoLives, 99, 1, PaddleNormal, 99, 1, PaddleNormal, 20, 0,
         false},
        {"wider", CapsuleWider, 3, 1, PaddleNormal, 3, 1, PaddleNormal, 30, 0, false},
        {"wider on a cannon", CapsuleWider, 3, 1, PaddleCannon, 3, 1, PaddleNormal, 20, 0, false},
        {"narrower", CapsuleNarrower, 3, 1, PaddleNormal, 3, 1, PaddleNormal, 10, 0, false},
        {"narrower on a cannon", CapsuleNarrower, 3, 1, PaddleCannon, 3, 1, PaddleNormal, 20, 0,
         false},
        {"extra ball", CapsuleExtraBall, 3, 1, PaddleNormal, 3, 2, PaddleNormal, 20, 0, false},
        {"extra ball at ten", CapsuleExtraBall, 3, 10, PaddleNormal, 3, 10, PaddleNormal, 20, 0,
         false},
        {"lose a ball", CapsuleLoseBall, 3, 2, PaddleNormal, 3, 1, PaddleNormal, 20, 0, false},
        {"lose the last ball", CapsuleLoseBall, 3, 1, PaddleNormal, 3, 0, PaddleNormal, 20, 0,
         false},
        {"lose a ball with none", CapsuleLoseBall, 3, 0, PaddleNormal, 3, 0, PaddleNormal, 20, 0,
         false},
        {"cannon", CapsuleCannon, 3, 1, PaddleNormal, 3, 1, PaddleCannon, 30, 0, false},
        {"flying", CapsuleFlying, 3, 1, PaddleNormal, 3, 1, PaddleFlying, 30, 0, true},
        {"0 points", 8, 3, 1, PaddleNormal, 3, 1, PaddleNormal, 20, 0, false},
        {"100 points", 9, 3, 1, PaddleNormal, 3, 1, PaddleNormal, 20, 100, false},
        {"200 points", 10, 3, 1, PaddleNormal, 3, 1, PaddleNormal, 20, 200, false},
        {"300 points", 11, 3, 1, PaddleNormal, 3, 1, PaddleNormal, 20, 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script s;
        // A pointer position unlike the paddle's shows whether the effect moved it; among these
        // cases only the flying paddle does.
        s.Mouse(7, 7);
        RunOnPlayfield(s, [&] {
            std::fill_n(PageMemory(PageCompose), PageSize, uint8_t(7));
            game.lives = c.lives;
            game.score = 500;
            game.ballCount = c.balls;
            // All ten slots get a ball, so adding or losing one works on filled slots whatever the
            // starting count.
            for (int slot = 1; slot <= 10; ++slot)
                game.balls[slot] = MakeBall(20 * slot, 50, 200, 5);
            game.paddleMode = c.mode;
            game.paddleWidth = c.mode == PaddleNormal ? 20 : 30;
            game.paddleHeight = c.mode == PaddleNormal ? 5 : 8;
            // Saved before the move, because the effect may change paddleWidth while the erased
            // area follows the old width.
            const int erasedWidth = game.paddleWidth;
            game.capsules[1] = MakeCapsule(c.kind, 155, 183, 2);
            MoveCapsules();
            EXPECT_EQ(game.capsules[1].active, 0);
            EXPECT_EQ(game.lives, c.expectedLives);
            EXPECT_EQ(game.ballCount, c.expectedBalls);
            EXPECT_EQ(game.paddleMode, c.expectedMode);
            EXPECT_EQ(game.paddleWidth, c.expectedWidth);
            EXPECT_EQ(game.paddleX, 150);
            EXPECT_EQ(game.paddleY, 190);
            EXPECT_EQ(game.score, 500 + c.points);
            EXPECT_EQ(MouseX(), c.pointerMoved ? 150 : 7);
            EXPECT_EQ(MouseY(), c.pointerMoved ? 190 : 7);
            EXPECT_EQ(ComposedAt(150, 190), BackgroundAt(150, 190));
            EXPECT_EQ(ComposedAt(150 + erasedWidth - 1, 199),
                      BackgroundAt(150 + erasedWidth - 1, 199));
            // The first column right of the old paddle keeps its 7. For the wider capsule that is
            // x = 170: the paddle is 30 wide by now, but only the old 20 columns were cleared.
            EXPECT_EQ(ComposedAt(150 + erasedWidth, 195), 7);
        });
        // The tone sounds for each catch, even when the effect is refused, as with a life at 99.
        EXPECT_EQ(TonesAt(s, CatchTone), 1);
    }
}

TEST(DrawCapsules, ActiveCapsulesOfKnownKinds) {
    Script s;
    RunOnPlayfield(s, [&] {
        game.capsules[1] = MakeCapsule(0, 10, 20.7, 1);
        game.capsules[5] = MakeCapsule(11, 100, 50, 1);
        // The page is 320 bytes wide, so this is sheet pixel (72, 166). It shows up at (101, 51),
        // one right and one down from the capsule's corner.
        PageMemory(PageSprites)[72 + 320 * 166] = 0;  // a hole in kind 11's picture
        game.capsules[3] = MakeCapsule(4, 200, 100, 1);
        game.capsules[3].active = 0;
        // Built as kind 0 and changed afterwards, because MakeCapsule would index CapsuleRects
        // with 12. The capsule stays active, so only its kind can keep it from being drawn.
        game.capsules[7] = MakeCapsule(0, 250, 100, 1);
        game.capsules[7].kind = 12;
        DrawCapsules();
        // Kind 0's picture, at y truncated to 20; its last row overlaps kind 1's.
        EXPECT_EQ(ComposedAt(10, 19), BackgroundAt(10, 19));
        EXPECT_EQ(ComposedAt(10, 20), CapsuleColour);
        EXPECT_EQ(ComposedAt(22, 24), CapsuleColour);
        EXPECT_EQ(ComposedAt(22, 25), CapsuleColour + 1);
        EXPECT_EQ(ComposedAt(23, 20), BackgroundAt(23, 20));
        EXPECT_EQ(ComposedAt(10, 26), BackgroundAt(10, 26));
        EXPECT_EQ(ComposedAt(100, 50), CapsuleColour + 11);
        EXPECT_EQ(ComposedAt(112, 55), CapsuleColour + 11);
        EXPECT_EQ(ComposedAt(101, 51), BackgroundAt(101, 51));    // colour 0 lets it through
        EXPECT_EQ(ComposedAt(200, 100), BackgroundAt(200, 100));  // not falling
        EXPECT_EQ(ComposedAt(250, 100), BackgroundAt(250, 100));  // no such kind
    });
}

}  // namespace
