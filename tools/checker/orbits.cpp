// The orbit search: ghost balls stepped as MoveBall steps a ball, over a field
// that only the bricks that stay take part in, watched for a state that comes
// back.
#include "tools/checker/orbits.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "game/balls.h"
#include "game/bricks.h"
#include "game/pixel.h"
#include "levels/level.h"

namespace {

double Cos(uint8_t angle) {
    return AngleTable.cosTable[angle];
}
double Sin(uint8_t angle) {
    return AngleTable.sinTable[angle];
}

// The speed brick's rule of HitCell, on the ghost.
void ChangeSpeed(double& speed, uint8_t kind) {
    if (kind == BrickFaster) {
        speed *= 1.1;
        if (speed > 2 * game.baseSpeed) speed = 2 * game.baseSpeed;
    } else if (kind == BrickSlower) {
        speed *= 0.9;
        if (speed < game.baseSpeed / 2) speed = game.baseSpeed / 2;
    }
}

// A probe of MoveBall; false when it met a brick a hit would change.
bool Probe(Ball& ball, double px, double py, bool horizontal, CellMarks* marks, CellMarks* probed) {
    const int16_t x = PixelOf(px);
    const int16_t y = PixelOf(py);
    if (probed && x >= 0 && x < 320 && y >= 10 && y < 200) probed->met[x / 20][y / 10 - 1] = true;
    const uint8_t kind = CellKindAt(x, y);
    if (kind == BrickEmpty) return true;
    if (IsDestructible(kind)) return false;
    // Only a cell of the field reads as non-empty: x / 20 is 0 to 15, y / 10 is 1 to 19.
    if (marks) marks->met[x / 20][y / 10 - 1] = true;
    ChangeSpeed(ball.speed, kind);
    if (ball.kind != BallBig)
        ball.angle = horizontal ? uint8_t(128 - ball.angle) : uint8_t(-ball.angle);
    return true;
}

void HoldInRange(double& value) {
    if (!(value == value)) value = 0;
    if (value > 30000.0) value = 30000.0;
    if (value < -30000.0) value = -30000.0;
}

bool Same(const Ball& a, const Ball& b) {
    return a.x == b.x && a.y == b.y && a.speed == b.speed && a.angle == b.angle &&
           a.kind == b.kind && a.width == b.width;
}

bool Less(const Ball& a, const Ball& b) {
    return std::tie(a.kind, a.speed, a.angle, a.x, a.y) <
           std::tie(b.kind, b.speed, b.angle, b.x, b.y);
}

uint8_t SizeOf(uint8_t kind) {
    return kind == BallSmall ? 5 : kind == BallNormal ? 7 : 9;
}

// The cycle through `start`, `period` passes long, as MoveBall plays it on the
// game state: the ball comes back to the very same state with the field unchanged.
bool PlayedByMoveBall(const Ball& start, int period) {
    const LevelRecord before = game.level;
    const uint16_t bricksLeft = game.bricksLeft;
    game.ballCount = 1;
    game.currentBall = 1;
    game.balls[1] = start;
    for (int step = 0; step < period && game.ballCount == 1; ++step) {
        game.currentBall = 1;
        MoveBall(1);
    }
    const bool same = game.ballCount == 1 && Same(game.balls[1], start) &&
                      std::equal(&before.cells[0][0], &before.cells[0][0] + sizeof before.cells,
                                 &game.level.cells[0][0]) &&
                      game.bricksLeft == bricksLeft;
    game.level = before;
    game.bricksLeft = bricksLeft;
    game.ballCount = 0;
    return same;
}

}  // namespace

GhostEnd StepGhost(Ball& ball, CellMarks* marks, CellMarks* probed) {
    const uint8_t w = ball.width;
    const uint8_t h = ball.height;
    // 1, 2. The probes; angle and speed are read afresh for the second.
    if (!Probe(ball, ball.x + w / 2 + Cos(ball.angle) * ball.speed, ball.y + h / 2, true, marks,
               probed))
        return GhostBreaks;
    if (!Probe(ball, ball.x + w / 2, ball.y + h / 2 + Sin(ball.angle) * ball.speed, false, marks,
               probed))
        return GhostBreaks;
    // 4 to 7. The move and the edges.
    ball.x += Cos(ball.angle) * ball.speed;
    ball.y += Sin(ball.angle) * ball.speed;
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
    HoldInRange(ball.x);
    HoldInRange(ball.y);
    // 8, 9. Lost, or where a paddle on its line could meet it.
    if (ball.y + Sin(ball.angle) * ball.speed > 199 - h) return GhostPaddle;
    if (ball.angle <= 127 && ball.y <= game.paddleY &&
        ball.y + h + Sin(ball.angle) * ball.speed >= game.paddleY)
        return GhostPaddle;
    return GhostFlying;
}

bool HasSpeedBricks(const LevelRecord& level) {
    for (const auto& column : level.cells)
        for (uint8_t kind : column)
            if (kind == BrickFaster || kind == BrickSlower) return true;
    return false;
}

std::vector<double> GhostSpeeds(const LevelRecord& level, double baseSpeed, int depth) {
    std::vector<double> speeds = {2 * baseSpeed, baseSpeed, baseSpeed / 2};
    if (HasSpeedBricks(level)) {
        const double saved = game.baseSpeed;
        game.baseSpeed = baseSpeed;
        std::vector<double> last = speeds;
        for (int d = 0; d < depth; ++d) {
            std::vector<double> next;
            for (double speed : last)
                for (uint8_t kind : {BrickFaster, BrickSlower}) {
                    double changed = speed;
                    ChangeSpeed(changed, kind);
                    next.push_back(changed);
                }
            speeds.insert(speeds.end(), next.begin(), next.end());
            last = next;
        }
        game.baseSpeed = saved;
    }
    std::sort(speeds.begin(), speeds.end());
    speeds.erase(std::unique(speeds.begin(), speeds.end()), speeds.end());
    return speeds;
}

OrbitSearch SearchOrbits() {
    OrbitSearch search;
    std::set<std::tuple<uint8_t, double, uint8_t, double, double>> seen;
    const bool speedBricks = HasSpeedBricks(game.level);
    const std::vector<double> speeds = GhostSpeeds(game.level, game.baseSpeed, 2);
    for (uint8_t kind = BallSmall; kind <= BallBig; ++kind) {
        const uint8_t size = SizeOf(kind);
        const double made = kind == BallSmall ? 2 * game.baseSpeed
                            : kind == BallBig ? game.baseSpeed / 2
                                              : game.baseSpeed;
        for (double speed : speeds) {
            // Without speed bricks a ball keeps the speed it was made with.
            if (!speedBricks && speed != made) continue;
            for (int x = 0; x <= 319 - size; ++x)
                for (int angle = 148; angle <= 236; ++angle) {
                    ++search.ghosts;
                    Ball ghost{
                        double(x), double(game.paddleY - size), speed, uint8_t(angle), size, size,
                        kind};
                    // Brent's cycle finding: the state saved at each power of
                    // two of steps is compared with every later step.
                    Ball saved = ghost;
                    int power = 1, length = 0, period = 0;
                    bool flying = true;
                    for (int step = 0; step < GhostSteps && flying; ++step) {
                        if (StepGhost(ghost) != GhostFlying) {
                            flying = false;
                            break;
                        }
                        ++length;
                        if (Same(ghost, saved)) {
                            period = length;
                            break;
                        }
                        if (length == power) {
                            saved = ghost;
                            power *= 2;
                            length = 0;
                        }
                    }
                    if (period == 0) {
                        if (flying) ++search.unsettled;
                        continue;
                    }
                    // Round the cycle once: its least state names it, and its cells.
                    Orbit orbit;
                    orbit.launch = Ball{
                        double(x), double(game.paddleY - size), speed, uint8_t(angle), size, size,
                        kind};
                    orbit.period = period;
                    orbit.ball = saved;
                    Ball b = saved;
                    for (int step = 0; step < period; ++step) {
                        StepGhost(b, &orbit.cells);
                        if (Less(b, orbit.ball)) orbit.ball = b;
                    }
                    const Ball& o = orbit.ball;
                    if (!seen.insert({o.kind, o.speed, o.angle, o.x, o.y}).second) continue;
                    // The way there and once round, every cell a probe reads.
                    b = orbit.launch;
                    for (int step = 0; step < GhostSteps && !Same(b, saved); ++step)
                        StepGhost(b, nullptr, &orbit.probed);
                    for (int step = 0; step < period; ++step) StepGhost(b, nullptr, &orbit.probed);
                    orbit.frozen = period <= FrozenPasses;
                    orbit.confirmed = PlayedByMoveBall(orbit.ball, period);
                    search.orbits.push_back(orbit);
                }
        }
    }
    return search;
}
