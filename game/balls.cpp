// Balls: their motion, their bounces off bricks, walls and the paddle, and the
// extra ball.
#include "game/balls.h"

#include <cmath>

#include "display/pages.h"
#include "game/bricks.h"
#include "game/pixel.h"
#include "game/serve.h"
#include "game/state.h"
#include "platform/platform.h"

AngleTableType AngleTable;

namespace {

struct BallLook {
    uint8_t size;     // width and height
    int16_t spriteX;  // on the sprite sheet, row 160
};
constexpr BallLook BallLooks[3] = {{5, 0}, {7, 5}, {9, 12}};
constexpr int16_t BallSpriteY = 160;

double Cos(uint8_t angle) {
    return AngleTable.cosTable[angle];
}
double Sin(uint8_t angle) {
    return AngleTable.sinTable[angle];
}

// One probe of the field ahead of the ball: the brick under it is hit and the
// ball bounces (or, a big ball, passes through). `reflect` turns the angle.
void Probe(Ball& ball, double px, double py, uint8_t (*reflect)(uint8_t)) {
    const int16_t x = PixelOf(px);
    const int16_t y = PixelOf(py);
    // Column 16 and row 0 hold no cell: such a probe finds nothing.
    if (CellKindAt(x, y) == BrickEmpty) return;
    const uint8_t col = uint8_t(x / 20);
    const uint8_t row = uint8_t(y / 10);
    HitCell(col, row);
    if (ball.kind != BallBig) {
        ball.angle = reflect(ball.angle);
        BeepBrick();
        return;
    }
    // The big ball goes on through; it is silent on the bricks that stay.
    const uint8_t after = Cell(game.level, col, row);
    if (after != BrickSolid && after != BrickFaster && after != BrickSlower) BeepBrick();
}

uint8_t ReverseHorizontal(uint8_t angle) {
    return uint8_t(128 - angle);
}
uint8_t ReverseVertical(uint8_t angle) {
    return uint8_t(-angle);
}

// The cell under a corner of the erased box, when that corner lies in the field.
void RedrawCellUnder(double px, double py) {
    const int16_t x = PixelOf(px);
    const int16_t y = PixelOf(py);
    if (x < 0 || x >= 320 || y < 10 || y >= 200) return;
    DrawCell(uint8_t(x / 20), uint8_t(y / 10));
}

// Only a ball at an absurd speed gets this far; keeping it here keeps every
// later conversion of its position to a pixel defined.
void HoldInRange(double& value) {
    if (!(value == value)) value = 0;
    if (value > 30000.0) value = 30000.0;
    if (value < -30000.0) value = -30000.0;
}

}  // namespace

// The values come worked out to the last bit: a cos or sin taken at run
// time differs by a unit in the last place between compilers and libraries,
// and a replay made on one machine would part from the game on another.
void BuildAngleTable() {
    AngleTable = ExactAngleTable;
}

void MoveBall(uint8_t slot) {
    Ball& ball = game.balls[slot];
    const uint8_t w = ball.width;
    const uint8_t h = ball.height;

    // 1, 2. The probes ahead of the centre, along x then along y. Angle and
    // speed are read afresh each time: a bounce or a speed brick of the first
    // probe acts on the second.
    Probe(ball, ball.x + w / 2 + Cos(ball.angle) * ball.speed, ball.y + h / 2, ReverseHorizontal);
    Probe(ball, ball.x + w / 2, ball.y + h / 2 + Sin(ball.angle) * ball.speed, ReverseVertical);

    // 3. Erase: the box from the background, then the cells under its corners.
    // The corners are x + w and y + h, one pixel past the box, so a neighbour
    // cell may be redrawn that the ball never touched.
    CopyBlock(w, h, PageBackground, PixelOf(ball.x), PixelOf(ball.y), PageCompose, PixelOf(ball.x),
              PixelOf(ball.y), true);
    RedrawCellUnder(ball.x, ball.y);
    RedrawCellUnder(ball.x + w, ball.y);
    RedrawCellUnder(ball.x, ball.y + h);
    RedrawCellUnder(ball.x + w, ball.y + h);

    // 4. Move.
    ball.x += Cos(ball.angle) * ball.speed;
    ball.y += Sin(ball.angle) * ball.speed;

    // 5 to 9 look one step ahead with the present angle and speed.
    if (ball.x + Cos(ball.angle) * ball.speed < 0) {
        ball.x = -Cos(ball.angle) * ball.speed;
        ball.angle = ReverseHorizontal(ball.angle);
        BeepBrick();
    }
    if (ball.x + Cos(ball.angle) * ball.speed > 319 - w) {
        ball.x = 319 - w - Cos(ball.angle) * ball.speed;
        ball.angle = ReverseHorizontal(ball.angle);
        BeepBrick();
    }
    if (ball.y + Sin(ball.angle) * ball.speed < 10) {
        ball.y = 10 - Sin(ball.angle) * ball.speed;
        ball.angle = ReverseVertical(ball.angle);
        BeepBrick();
    }
    HoldInRange(ball.x);
    HoldInRange(ball.y);

    // 8. The bottom test comes before the paddle test, so a fast ball whose
    // next step passes the bottom is lost even over the paddle.
    if (ball.y + Sin(ball.angle) * ball.speed > 199 - h) {
        if (game.ballCount == 0) return;
        --game.ballCount;
        // The balls behind close up; the slot above the new count keeps a copy
        // of the former last ball.
        for (int k = game.currentBall; k <= game.ballCount && k < MaxBalls; ++k)
            game.balls[k] = game.balls[k + 1];
        return;
    }

    // 9. The paddle, for a ball moving down (angle 0, straight right, counts).
    if (ball.angle <= 127 && ball.x + w >= game.paddleX &&
        ball.x <= game.paddleX + game.paddleWidth && ball.y <= game.paddleY &&
        ball.y + h + Sin(ball.angle) * ball.speed >= game.paddleY) {
        // t steps towards the side struck, paddleEffect steps a paddle width
        // off centre; negative when the ball's centre is right of the paddle's.
        const double offset =
            (double(game.paddleX + game.paddleWidth / 2) - ball.x - w / 2) / game.paddleWidth;
        const int t = PixelOf(offset * game.paddleEffect);
        uint8_t angle = uint8_t((-int(ball.angle) - t) & 0xFF);
        // It leaves at least 20 steps above the horizontal, on either side.
        if (angle <= 63 || angle >= 236) angle = 236;
        if (angle >= 64 && angle <= 148) angle = 148;
        ball.angle = angle;
        BeepBrick();
    }
}

void DrawBall(int16_t x, int16_t y, uint8_t kind) {
    if (kind > BallBig) return;
    const BallLook& look = BallLooks[kind];
    CopyBlock(look.size, look.size, PageSprites, look.spriteX, BallSpriteY, PageCompose, x, y,
              false);
}

void AddBall() {
    if (game.ballCount >= MaxBalls) return;  // no random number is drawn either
    ++game.ballCount;
    Ball& ball = game.balls[game.ballCount];
    ball.kind = uint8_t(RandomBelow(3));
    const BallLook& look = BallLooks[ball.kind];
    ball.width = look.size;
    ball.height = look.size;
    ball.speed = ball.kind == BallSmall ? 2 * game.baseSpeed
                 : ball.kind == BallBig ? game.baseSpeed / 2
                                        : game.baseSpeed;
    ball.angle = 220;
    // Signed: over a paddle narrower than the ball, the ball starts left of it
    // (x = -1 or -2 at the left edge; drawing clips it to the page).
    ball.x = int(game.paddleX) + (int(game.paddleWidth) - int(ball.width)) / 2;
    ball.y = int(game.paddleY) - int(ball.height);
}
