// The paddle: following the mouse in its three modes, drawing it, the cannon's
// fire, and the changes that capsules and codes make.
#include "game/paddle.h"

#include "display/pages.h"
#include "game/bricks.h"
#include "game/state.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t PaddleLine = 190;
constexpr int16_t BarY = 171;  // the normal paddle's bar on the sprite sheet
constexpr int16_t ModeSpriteY = 176;

// The mouse's x is used unchanged as a screen column. The limit is 319 - width,
// so the right edge stops at 318; the pointer is pulled back with the paddle.
uint16_t HoldInsideRight(uint16_t x) {
    const uint16_t limit = uint16_t(319 - game.paddleWidth);
    if (x > limit) {
        x = limit;
        MouseSetPosition(x, MouseY());
    }
    return x;
}

// A pair of shots: the first free slot among 1..9 and the first free one above it.
void FirePair() {
    for (int i = 1; i < MaxShots; ++i) {
        if (game.shots[i].active) continue;
        for (int j = i + 1; j <= MaxShots; ++j) {
            if (game.shots[j].active) continue;
            const uint16_t xs[2] = {uint16_t(game.paddleX + 5), uint16_t(game.paddleX + 24)};
            Shot* pair[2] = {&game.shots[i], &game.shots[j]};
            for (int n = 0; n < 2; ++n) {
                pair[n]->x = xs[n];
                pair[n]->y = game.paddleY;
                pair[n]->speed = game.baseSpeed;
                pair[n]->active = 1;
            }
            return;
        }
        return;  // slot i is the only free one
    }
}

// The flying paddle may not enter a brick: six points along its top row and
// along the row just below its last one (ny + 9) must all be on empty cells.
bool FlyingPlaceFree(uint16_t nx, uint16_t ny) {
    const int32_t xs[3] = {nx, nx + game.paddleWidth / 2, nx + game.paddleWidth - 1};
    const int32_t ys[2] = {ny, ny + 9};
    for (int32_t y : ys)
        for (int32_t x : xs)
            if (CellKindAt(x, y) != BrickEmpty) return false;
    return true;
}

}  // namespace

void ErasePaddle() {
    const int16_t x = int16_t(game.paddleX);
    const int16_t y = int16_t(game.paddleY);
    CopyBlock(game.paddleWidth, game.paddleHeight, PageBackground, x, y, PageCompose, x, y, true);
}

void MovePaddle() {
    if (game.paddleMode != PaddleFlying) {
        game.paddleX = HoldInsideRight(MouseX());
        return;
    }

    uint16_t nx = MouseX();
    uint16_t ny = MouseY();
    nx = HoldInsideRight(nx);
    if (ny > PaddleLine) ny = PaddleLine;
    if (ny < 10) ny = 10;
    if (FlyingPlaceFree(nx, ny)) {
        game.paddleX = nx;
        game.paddleY = ny;
    } else {
        // Refused whole: the pointer goes back onto the paddle.
        MouseSetPosition(game.paddleX, game.paddleY);
    }
}

// The buttons are read only for the cannon paddle: a recording holds that
// read, so the other paddles must not ask.
void FireCannon() {
    if (game.paddleMode == PaddleCannon && MouseButtons() == ButtonsLeft) FirePair();
}

void DrawPaddle() {
    const int16_t x = int16_t(game.paddleX);
    const int16_t y = int16_t(game.paddleY);
    const int16_t w = game.paddleWidth;
    switch (game.paddleMode) {
        case PaddleNormal:
            // Two end columns and the first w - 2 columns of a long bar: the
            // middle is cut from the bar, not stretched.
            CopyBlock(1, 5, PageSprites, 0, BarY, PageCompose, x, y, false);
            CopyBlock(int16_t(w - 2), 5, PageSprites, 1, BarY, PageCompose, int16_t(x + 1), y,
                      true);
            CopyBlock(1, 5, PageSprites, 319, BarY, PageCompose, int16_t(x + w - 1), y, false);
            break;
        case PaddleCannon:
            CopyBlock(w, 8, PageSprites, 0, ModeSpriteY, PageCompose, x, y, false);
            break;
        case PaddleFlying:
            CopyBlock(w, 9, PageSprites, 30, ModeSpriteY, PageCompose, x, y, false);
            break;
        default:
            break;
    }
}

void ResetPaddle() {
    game.paddleMode = PaddleNormal;
    game.paddleY = PaddleLine;
    game.paddleWidth = 20;
    game.paddleHeight = 5;
}

void WidenPaddle() {
    if (game.paddleMode != PaddleNormal) return ResetPaddle();
    game.paddleWidth = game.paddleWidth < 245 ? uint8_t(game.paddleWidth + 10) : 255;
}

void NarrowPaddle() {
    if (game.paddleMode != PaddleNormal) return ResetPaddle();
    game.paddleWidth = game.paddleWidth > 15 ? uint8_t(game.paddleWidth - 10) : 5;
}

void CannonPaddle() {
    game.paddleMode = PaddleCannon;
    game.paddleY = PaddleLine;
    game.paddleWidth = 30;
    game.paddleHeight = 8;
}

// The paddle starts to fly from where it is; the caller moves the pointer there.
void FlyingPaddle() {
    game.paddleMode = PaddleFlying;
    game.paddleWidth = 30;
    game.paddleHeight = 9;
}
