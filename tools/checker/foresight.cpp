// The computer player's foresight: the ball mover's steps replayed on a copy
// of a ball, reading the live field through the game's own cell test.
#include "tools/checker/foresight.h"

#include "game/balls.h"
#include "game/bricks.h"
#include "game/pixel.h"
#include "levels/level.h"

namespace {

// Angles are bytes that wrap at 256, a full turn, so every angle is a valid table index.
double Cos(uint8_t angle) {
    return AngleTable.cosTable[angle];
}
double Sin(uint8_t angle) {
    return AngleTable.sinTable[angle];
}

// The probe of MoveBall: what lies under the point, and the bounce.
void Probe(Ball& ball, double px, double py, bool horizontal, bool& hitBrick, CellMarks* marks) {
    const int16_t x = PixelOf(px);
    const int16_t y = PixelOf(py);
    const uint8_t kind = CellKindAt(x, y);
    if (kind == BrickEmpty) return;
    // Only a cell of the field reads as non-empty: x / 20 is 0 to 15, y / 10 is 1 to 19.
    if (marks) marks->met[x / 20][y / 10 - 1] = true;
    // Set but never cleared here, so a hit by either probe in a step survives the other.
    if (IsDestructible(kind)) hitBrick = true;
    // A big ball leaves only after the marks and hitBrick are set: it reports the brick but keeps
    // its angle.
    if (ball.kind == BallBig) return;
    // The cast wraps the mirrored angle: 220 becomes 164 off a side and 36 off a top or bottom.
    ball.angle = horizontal ? uint8_t(128 - ball.angle) : uint8_t(-ball.angle);
}

}  // namespace

StepResult StepBall(Ball& ball, uint16_t paddleY, CellMarks* marks) {
    StepResult result{StepOn, false};
    const uint8_t w = ball.width;
    const uint8_t h = ball.height;
    Probe(ball, ball.x + w / 2 + Cos(ball.angle) * ball.speed, ball.y + h / 2, true,
          result.hitBrick, marks);
    // This probe uses the angle the first may have turned, so swapping the two would change the
    // path in corners.
    Probe(ball, ball.x + w / 2, ball.y + h / 2 + Sin(ball.angle) * ball.speed, false,
          result.hitBrick, marks);

    ball.x += Cos(ball.angle) * ball.speed;
    ball.y += Sin(ball.angle) * ball.speed;
    // Walls are tested one step ahead. With a step of -5 at x 3, x becomes 5 and the angle is
    // mirrored.
    if (ball.x + Cos(ball.angle) * ball.speed < 0) {
        ball.x = -Cos(ball.angle) * ball.speed;
        ball.angle = uint8_t(128 - ball.angle);
    }
    if (ball.x + Cos(ball.angle) * ball.speed > 319 - w) {
        ball.x = 319 - w - Cos(ball.angle) * ball.speed;
        ball.angle = uint8_t(128 - ball.angle);
    }
    if (ball.y + Sin(ball.angle) * ball.speed < 10) {
        ball.y = 10 - Sin(ball.angle) * ball.speed;
        ball.angle = uint8_t(-ball.angle);
    }
    // Tested before the paddle, so a ball past the bottom counts as lost even if it also crosses
    // the paddle's line.
    if (ball.y + Sin(ball.angle) * ball.speed > 199 - h) {
        result.end = StepLost;
    } else if (ball.angle <= 127 && ball.y <= paddleY &&
               ball.y + h + Sin(ball.angle) * ball.speed >= paddleY) {
        result.end = StepPaddle;
    }
    return result;
}

// A hit left of the paddle's middle lowers the angle: offset 0.5 with effect 50 takes 25 off, so
// 36 leaves as 195.
uint8_t BouncedAngle(const Ball& ball, int paddleX, int paddleWidth, uint8_t effect) {
    const double offset =
        (double(paddleX + paddleWidth / 2) - ball.x - ball.width / 2) / paddleWidth;
    const int t = PixelOf(offset * effect);
    uint8_t angle = uint8_t((-int(ball.angle) - t) & 0xFF);
    // Angles up to 63 have wrapped past 255, so they belong to the upper limit; the result stays
    // within 148 to 236.
    if (angle <= 63 || angle >= 236) angle = 236;
    if (angle >= 64 && angle <= 148) angle = 148;
    return angle;
}

bool PredictArrival(const Ball& ball, uint16_t paddleY, int horizon, Arrival& arrival) {
    Ball b = ball;
    for (int step = 1; step <= horizon; ++step) {
        const StepResult r = StepBall(b, paddleY);
        if (r.end == StepOn) continue;
        arrival.lost = r.end == StepLost;
        arrival.steps = step;
        arrival.atPaddle = b;
        return true;
    }
    return false;
}

int StepsToBrick(Ball ball, uint16_t paddleY, int horizon) {
    for (int step = 1; step <= horizon; ++step) {
        const StepResult r = StepBall(ball, paddleY);
        // Checked before the end, so a brick met in the final step still counts.
        if (r.hitBrick) return step;
        if (r.end != StepOn) break;
    }
    // One more than any real hit, so callers seeking the fewest steps rank it last.
    return horizon + 1;
}
