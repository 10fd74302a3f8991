// Capsules: released by destroyed bricks, falling straight down, caught by the
// paddle for their effect.
#include "game/capsules.h"

#include "display/pages.h"
#include "game/balls.h"
#include "game/bricks.h"
#include "game/paddle.h"
#include "game/pixel.h"
#include "game/serve.h"
#include "game/state.h"
#include "platform/platform.h"

namespace {

struct CapsuleLook {
    uint8_t lastDraw;  // the kind of a draw 0..99 is the first whose lastDraw >= it
    uint8_t width;
    uint8_t height;
    int16_t spriteX;
    int16_t spriteY;
};
constexpr int CapsuleKinds = 12;
constexpr CapsuleLook CapsuleLooks[CapsuleKinds] = {
    {1, 13, 6, 21, 160},   // life
    {2, 13, 6, 21, 165},   // two lives
    {12, 11, 5, 34, 160},  // wider
    {22, 11, 5, 34, 165},  // narrower
    {42, 5, 5, 45, 160},   // extra ball
    {62, 5, 5, 45, 164},   // lose a ball
    {66, 9, 6, 50, 160},   // cannon
    {70, 9, 6, 50, 165},   // flying
    {85, 13, 6, 59, 160},  // 0 points
    {93, 13, 6, 59, 165},  // 100 points
    {97, 13, 6, 71, 160},  // 200 points
    {99, 13, 6, 71, 165},  // 300 points
};

uint8_t KindOfDraw(uint16_t draw) {
    uint8_t kind = 0;
    while (kind < CapsuleKinds - 1 && draw > CapsuleLooks[kind].lastDraw) ++kind;
    return kind;
}

void RedrawCellUnder(uint16_t x, double y) {
    const int16_t py = PixelOf(y);
    if (x >= 320 || py < 10 || py >= 200) return;
    DrawCell(uint8_t(x / 20), uint8_t(py / 10));
}

void ApplyEffect(uint8_t kind) {
    switch (kind) {
        case CapsuleLife:
            if (game.lives < 99) game.lives = uint8_t(game.lives + 1);
            break;
        case CapsuleTwoLives:
            if (game.lives < 98) game.lives = uint8_t(game.lives + 2);
            break;
        case CapsuleWider:
            WidenPaddle();
            break;
        case CapsuleNarrower:
            NarrowPaddle();
            break;
        case CapsuleExtraBall:
            AddBall();
            break;
        case CapsuleLoseBall:
            // The highest slot goes. It was erased when it moved in this pass
            // and is not drawn again, so no image of it stays behind. With one
            // ball in play this ends it, and the next pass costs a life.
            if (game.ballCount > 0) --game.ballCount;
            break;
        case CapsuleCannon:
            CannonPaddle();
            break;
        case CapsuleFlying:
            FlyingPaddle();
            MouseSetPosition(game.paddleX, game.paddleY);
            break;
        default:
            // Kind 8, the most frequent points capsule, is worth nothing.
            if (kind >= CapsulePoints && kind < CapsuleKinds)
                game.score += (kind - CapsulePoints) * 100;
            break;
    }
}

}  // namespace

void SpawnCapsule(uint8_t col, uint8_t row) {
    if (game.optionFrequency == 0) return;
    if (RandomBelow(game.optionFrequency) != 0) return;
    for (int slot = 1; slot <= MaxCapsules; ++slot) {
        Capsule& capsule = game.capsules[slot];
        if (capsule.active) continue;
        capsule.active = 1;
        capsule.kind = KindOfDraw(RandomBelow(100));
        const CapsuleLook& look = CapsuleLooks[capsule.kind];
        capsule.width = look.width;
        capsule.height = look.height;
        // Centred on the brick's cell.
        capsule.x = uint16_t(20 * col + 10 - look.width / 2);
        capsule.y = 10 * row + 5 - look.height / 2;
        capsule.speed = game.baseSpeed / 2;
        return;
    }
}

void MoveCapsules() {
    for (int slot = 1; slot <= MaxCapsules; ++slot) {
        Capsule& capsule = game.capsules[slot];
        if (!capsule.active) continue;

        // A capsule lies inside one column and touches at most two rows: these
        // two cells hold all of its old image.
        RedrawCellUnder(capsule.x, capsule.y);
        RedrawCellUnder(capsule.x, capsule.y + capsule.height);

        capsule.y += capsule.speed;
        if (capsule.y > 199 - capsule.height) {
            capsule.active = 0;
            continue;
        }

        const bool caught = capsule.x + capsule.width >= game.paddleX &&
                            game.paddleX + game.paddleWidth >= capsule.x &&
                            game.paddleY + game.paddleHeight >= capsule.y &&
                            capsule.y + capsule.height + capsule.speed >= game.paddleY;
        if (!caught) continue;
        capsule.active = 0;
        BeepCatch();
        // Ten rows whatever the paddle's height: the effect may change its shape.
        const int16_t x = int16_t(game.paddleX);
        const int16_t y = int16_t(game.paddleY);
        CopyBlock(game.paddleWidth, 10, PageBackground, x, y, PageCompose, x, y, true);
        ApplyEffect(capsule.kind);
    }
}

void DrawCapsules() {
    for (int slot = 1; slot <= MaxCapsules; ++slot) {
        const Capsule& capsule = game.capsules[slot];
        if (!capsule.active || capsule.kind >= CapsuleKinds) continue;
        const CapsuleLook& look = CapsuleLooks[capsule.kind];
        CopyBlock(look.width, look.height, PageSprites, look.spriteX, look.spriteY, PageCompose,
                  int16_t(capsule.x), PixelOf(capsule.y), false);
    }
}
