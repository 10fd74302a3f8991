// The invariants of the game state after a pass, each with the values that
// break it, for the soak's report.
#include "tools/checker/invariants.h"

#include <cmath>
#include <cstdio>

#include "game/state.h"
#include "levels/level.h"

namespace {

std::string Say(const char* format, double a, double b = 0, double c = 0, double d = 0) {
    char text[200];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

// The sprite's rectangle lies on the page. A ball added over a paddle
// narrower than itself starts up to two pixels left of the page, where the
// copier leaves that part out: the one place a sprite may stick out.
bool OnPage(double x, double y, int width, int height, double leftSlack = 0) {
    return std::isfinite(x) && std::isfinite(y) && x >= -leftSlack && y >= 0 && x + width <= 320 &&
           y + height <= 200;
}

}  // namespace

std::string BrokenInvariant() {
    if (game.ballCount > MaxBalls) return Say("ballCount %g above 10", game.ballCount);
    if (game.currentBall > MaxBalls) return Say("currentBall %g above 10", game.currentBall);
    const uint16_t counted = CountDestructible(game.level);
    if (game.bricksLeft != counted)
        return Say("bricksLeft %g but %g cells to destroy", game.bricksLeft, counted);

    for (int i = 1; i <= game.ballCount; ++i) {
        const Ball& b = game.balls[i];
        const uint8_t size = b.kind == BallSmall ? 5 : b.kind == BallNormal ? 7 : 9;
        if (b.kind > BallBig || b.width != size || b.height != size)
            return Say("ball %g: kind %g, %g pixels wide", i, b.kind, b.width);
        // 0 before the first launch: the aim shows the ball on the paddle, not its record.
        if (!(b.speed >= 0) || !std::isfinite(b.speed)) return Say("ball %g: speed %g", i, b.speed);
        if (!OnPage(b.x, b.y, b.width, b.height, 2))
            return Say("ball %g off the page at (%g, %g)", i, b.x, b.y);
    }
    for (int i = 1; i <= MaxCapsules; ++i) {
        const Capsule& c = game.capsules[i];
        if (c.active > 1) return Say("capsule %g: active flag %g", i, c.active);
        if (!c.active) continue;
        if (c.kind > CapsulePoints + 3) return Say("capsule %g: kind %g", i, c.kind);
        if (!OnPage(c.x, c.y, c.width, c.height) || c.y < 10)
            return Say("capsule %g off the field at (%g, %g)", i, c.x, c.y);
    }
    for (int i = 1; i <= MaxShots; ++i) {
        const Shot& s = game.shots[i];
        if (s.active > 1) return Say("shot %g: active flag %g", i, s.active);
        if (!s.active) continue;
        if (!OnPage(s.x, s.y, 1, 1) || s.y < 10)
            return Say("shot %g off the field at (%g, %g)", i, s.x, s.y);
    }
    if (game.paddleMode > PaddleFlying) return Say("paddle mode %g", game.paddleMode);
    // The right edge stops at 318, and the paddle never leaves its rows.
    if (game.paddleWidth < 5 || game.paddleX + game.paddleWidth > 319 || game.paddleY < 10 ||
        game.paddleY > 190 || game.paddleY + game.paddleHeight > 200)
        return Say("paddle at (%g, %g), %g wide, %g high", game.paddleX, game.paddleY,
                   game.paddleWidth, game.paddleHeight);
    if (game.lives > 99) return Say("lives %g", game.lives);
    return {};
}
