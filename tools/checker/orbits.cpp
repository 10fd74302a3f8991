// The orbit search: ghost balls stepped as MoveBall steps a ball, over a field
// that only the bricks that stay take part in, watched for a state that comes
// back.
#include "tools/checker/orbits.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>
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
    // The cell as CellKindAt finds it: division rounds toward zero, so a point
    // up to 19 pixels left of the field reads column 0.
    const int column = x / 20, row = y / 10;
    if (probed && column >= 0 && column < FieldColumns && row >= 1 && row <= FieldRows)
        probed->met[column][row - 1] = true;
    const uint8_t kind = CellKindAt(x, y);
    if (kind == BrickEmpty) return true;
    if (IsDestructible(kind)) return false;
    if (marks) marks->met[column][row - 1] = true;  // only a cell of the field reads as non-empty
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

namespace {

struct Task {
    uint8_t kind = 0;
    double speed = 0;
    int ghosts = 0, unsettled = 0;
    std::vector<Orbit> orbits;
};

using CycleKey = std::tuple<uint8_t, double, uint8_t, double, double>;

CycleKey KeyOf(const Orbit& orbit) {
    const Ball& o = orbit.ball;
    return {o.kind, o.speed, o.angle, o.x, o.y};
}

// Whether a brick among those taken away lies where no probe of the orbit's
// way reads.
bool LeavesABrick(const Orbit& orbit, const CellMarks* takenAway) {
    if (!takenAway) return true;
    for (int c = 0; c < FieldColumns; ++c)
        for (int r = 0; r < FieldRows; ++r)
            if (takenAway->met[c][r] && !orbit.probed.met[c][r]) return true;
    return false;
}

// Keeps each cycle once, by the first way to it that leaves a brick.
void Keep(std::vector<Orbit>& orbits, std::map<CycleKey, size_t>& index, const Orbit& orbit,
          const CellMarks* takenAway) {
    const auto [at, added] = index.insert({KeyOf(orbit), orbits.size()});
    if (added) {
        orbits.push_back(orbit);
    } else if (!LeavesABrick(orbits[at->second], takenAway) && LeavesABrick(orbit, takenAway)) {
        orbits[at->second] = orbit;
    }
}

// One ghost from `launch`; `bounced`, when given, is the brick taken away
// that it has just bounced off, gone with that hit.
void Follow(Task& task, std::map<CycleKey, size_t>& index, const Ball& launch,
            const CellMarks* takenAway, const int* bounced) {
    ++task.ghosts;
    // Brent's cycle finding: the state saved at each power of two of steps
    // is compared with every later step.
    Ball ghost = launch, saved = launch;
    int power = 1, length = 0, period = 0;
    for (int step = 0; step < GhostSteps && period == 0; ++step) {
        if (StepGhost(ghost) != GhostFlying) return;
        ++length;
        if (Same(ghost, saved)) {
            period = length;
        } else if (length == power) {
            saved = ghost;
            power *= 2;
            length = 0;
        }
    }
    if (period == 0) {
        ++task.unsettled;
        return;
    }
    // Round the cycle once: its least state names it, and its cells.
    Orbit orbit;
    orbit.launch = launch;
    orbit.period = period;
    orbit.frozen = period <= FrozenPasses;
    orbit.ball = saved;
    Ball b = saved;
    for (int step = 0; step < period; ++step) {
        StepGhost(b, &orbit.cells);
        if (Less(b, orbit.ball)) orbit.ball = b;
    }
    // The way there and once round, every cell a probe reads.
    b = launch;
    for (int step = 0; step < GhostSteps && !Same(b, saved); ++step)
        StepGhost(b, nullptr, &orbit.probed);
    for (int step = 0; step < period; ++step) StepGhost(b, nullptr, &orbit.probed);
    if (bounced) {
        orbit.probed.met[bounced[0]][bounced[1]] = true;
        orbit.afterBounce = true;
    }
    Keep(task.orbits, index, orbit, takenAway);
}

// Every ghost of one ball kind at one speed.
void RunTask(Task& task, const CellMarks* takenAway, bool fromBricks) {
    std::map<CycleKey, size_t> index;
    const uint8_t size = SizeOf(task.kind);
    for (int x = 0; x <= 319 - size; ++x)
        for (int angle = 148; angle <= 236; ++angle)
            Follow(task, index,
                   Ball{double(x), double(game.paddleY - size), task.speed, uint8_t(angle), size,
                        size, task.kind},
                   takenAway, nullptr);
    if (!fromBricks || !takenAway) return;
    // Off each face of each brick taken away, the ball's centre a pixel out
    // from it, at every whole pixel along it, moving away at every angle a
    // ball can have (the paddle's and their mirror images: 20 to 108 steps
    // off the horizontal, either way).
    for (int c = 0; c < FieldColumns; ++c)
        for (int r = 0; r < FieldRows; ++r) {
            if (!takenAway->met[c][r]) continue;
            const int brick[2] = {c, r};
            const double left = 20.0 * c, top = 10.0 * (r + 1), half = size / 2;
            for (int angle = 0; angle < 256; ++angle) {
                if (angle % 128 < 20 || angle % 128 > 108) continue;
                const double cos = Cos(uint8_t(angle)), sin = Sin(uint8_t(angle));
                const auto from = [&](double x, double y) {
                    // Outside the field, or with its centre inside a brick
                    // that stays, is no place a ball comes from.
                    if (x < 0 || x > 319 - size || y < 10 || y > game.paddleY - size) return;
                    if (CellKindAt(PixelOf(x + half), PixelOf(y + half)) != BrickEmpty) return;
                    Follow(task, index,
                           Ball{x, y, task.speed, uint8_t(angle), size, size, task.kind}, takenAway,
                           brick);
                };
                for (double x = left - size; x <= left + 20; ++x) {
                    if (sin > 0) from(x, top + 10 - half);
                    if (sin < 0) from(x, top - half - 1);
                }
                for (double y = top - size; y <= top + 10; ++y) {
                    if (cos > 0) from(left + 20 - half, y);
                    if (cos < 0) from(left - half - 1, y);
                }
            }
        }
}

}  // namespace

OrbitSearch SearchOrbits(const CellMarks* takenAway, int threads, bool fromBricks) {
    const bool speedBricks = HasSpeedBricks(game.level);
    const std::vector<double> speeds = GhostSpeeds(game.level, game.baseSpeed, 2);
    std::vector<Task> tasks;
    for (uint8_t kind = BallSmall; kind <= BallBig; ++kind) {
        const double made = kind == BallSmall ? 2 * game.baseSpeed
                            : kind == BallBig ? game.baseSpeed / 2
                                              : game.baseSpeed;
        for (double speed : speeds)
            // Without speed bricks a ball keeps the speed it was made with.
            if (speedBricks || speed == made) {
                tasks.emplace_back();
                tasks.back().kind = kind;
                tasks.back().speed = speed;
            }
    }
    // The ghosts only read the game state; the tasks are shared out in turn.
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t i = next++; i < tasks.size(); i = next++)
            RunTask(tasks[i], takenAway, fromBricks);
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < std::min<int>(threads, int(tasks.size())); ++t) helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers) helper.join();

    // In the tasks' order, whatever thread ran them: the same list every time.
    OrbitSearch search;
    std::map<CycleKey, size_t> index;
    for (const Task& task : tasks) {
        search.ghosts += task.ghosts;
        search.unsettled += task.unsettled;
        for (const Orbit& orbit : task.orbits) Keep(search.orbits, index, orbit, takenAway);
    }
    std::vector<Orbit> kept;
    for (Orbit& orbit : search.orbits)
        if (LeavesABrick(orbit, takenAway)) {
            orbit.confirmed = PlayedByMoveBall(orbit.ball, orbit.period);
            kept.push_back(orbit);
        }
    search.orbits = kept;
    return search;
}
