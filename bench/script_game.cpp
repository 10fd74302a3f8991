// The cost of one pass of play at its busiest (ten balls, ten falling
// capsules, ten rising shots over a full field), beside one page copy.
#include <benchmark/benchmark.h>

#include "display/pages.h"
#include "game/balls.h"
#include "game/bricks.h"
#include "game/game.h"
#include "game/state.h"
#include "platform/script/script.h"

namespace {

// The upper half of the field is walls that nothing destroys, so the level
// never ends; the lower half is open for the balls.
void FullField() {
    for (int c = 0; c < FieldColumns; ++c)
        for (int r = 1; r <= FieldRows; ++r)
            Cell(game.level, c, r) = uint8_t(r > 10 ? 0 : r % 2 ? 4 : 22 + c);
    game.bricksLeft = 1;  // never 0: no level start
    game.clockFrozen = 1;
    game.timeLeft = 100;
    game.lives = 3;
    game.baseSpeed = 5;
    game.paddleEffect = 50;
    game.paddleMode = PaddleNormal;
    game.paddleWidth = 20;
    game.paddleHeight = 5;
    game.paddleX = 150;
    game.paddleY = 190;
    for (int c = 0; c < FieldColumns; ++c)
        for (int r = 1; r <= FieldRows; ++r) DrawCell(uint8_t(c), uint8_t(r));
}

// Puts back whatever ended in the last pass: lost balls, caught or fallen
// capsules, shots that met a brick.
void Rearm() {
    while (game.ballCount < MaxBalls) {
        int i = ++game.ballCount;
        game.balls[i] = Ball{
            double(15 + 29 * i), double(120 + 5 * i), 4.0, uint8_t(150 + 9 * i), 7, 7, BallNormal};
    }
    for (int i = 1; i <= MaxCapsules; ++i)
        if (!game.capsules[i].active)
            game.capsules[i] = Capsule{uint16_t(30 * i - 20),          115.0, 1.5, 16, 8,
                                       uint8_t(CapsulePoints + i % 4), 1};
    for (int i = 1; i <= MaxShots; ++i)
        if (!game.shots[i].active) game.shots[i] = Shot{uint16_t(31 * i), 185.0, 5.0, 1};
}

void BM_PlayPass(benchmark::State& state) {
    Script s;
    s.FrameRate(0);
    s.TimeLimitMs(1e15);
    s.Run([&] {
        OpenVideo();
        uint8_t* sheet = PageMemory(PageSprites);
        for (int i = 0; i < PageSize; ++i) sheet[i] = uint8_t(i % 40);
        ClearPage(PageBackground);
        ResetGameState();
        BuildAngleTable();
        FullField();
        for (auto _ : state) {
            Rearm();
            benchmark::DoNotOptimize(PlayPass());
        }
    });
}
BENCHMARK(BM_PlayPass);

void BM_CopyPage(benchmark::State& state) {
    Script s;
    s.FrameRate(0);
    s.TimeLimitMs(1e15);
    s.Run([&] {
        OpenVideo();
        for (auto _ : state) {
            CopyPage(PageCompose, PageScreen);
            benchmark::ClobberMemory();
        }
    });
}
BENCHMARK(BM_CopyPage);

}  // namespace

BENCHMARK_MAIN();
