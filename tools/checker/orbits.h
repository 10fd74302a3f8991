// The orbit search: ghost balls sent from the paddle in every way it can send
// one, over a layout of the field, to find the balls that circle for ever off
// the bricks that stay, whatever the seed of a run.
#pragma once

#include <cstdint>
#include <vector>

#include "game/state.h"
#include "tools/checker/foresight.h"

// A cycle this short holds the ball in place: it shakes within a step or two
// of one spot, and on the screen it stands still.
constexpr int FrozenPasses = 4;

// Steps a ghost is followed before it is given up; a ghost that neither
// repeats nor leaves by then is counted as unsettled.
constexpr int GhostSteps = 1 << 15;

// What one step of a ghost met.
enum GhostEnd : uint8_t {
    GhostFlying,
    GhostBreaks,  // a probe met a brick that a hit changes: the field is no longer the same
    GhostPaddle,  // at the paddle's line, moving down, or lost past the bottom
};

// One MoveBall step of `ball` over the field of the game state, without
// drawing and without changing the field: the probes bounce it off every
// non-empty cell (a big ball goes through), the speed bricks change its speed
// as HitCell does, the edges turn it. The step stops at the first brick that
// a hit would change. The cells the probes met are marked in `marks`, and
// every cell of the field under a probe, empty or not, in `probed`.
GhostEnd StepGhost(Ball& ball, CellMarks* marks = nullptr, CellMarks* probed = nullptr);

struct Orbit {
    Ball launch;     // the ghost that found it, as it left the paddle or a brick
    Ball ball;       // the least state of its cycle (kind, speed, angle, x, y)
    int period = 0;  // passes
    bool frozen = false;
    bool confirmed = false;    // MoveBall itself, on the game state, brings the ball back
    CellMarks cells;           // the cells its probes meet round the cycle
    CellMarks probed;          // every cell under a probe, from the launch round the cycle
    bool afterBounce = false;  // launched off a brick taken away (`fromBricks`)
};

struct OrbitSearch {
    int ghosts = 0;             // ghost balls launched
    int unsettled = 0;          // ghosts still flying after GhostSteps without repeating
    std::vector<Orbit> orbits;  // each cycle once
};

bool HasSpeedBricks(const LevelRecord& level);

// The speeds a ball can have on this field at ball speed `baseSpeed`: each
// ball kind's speed when it is made and, when the field holds speed bricks,
// those that up to `depth` of their hits give, within their bounds; sorted.
std::vector<double> GhostSpeeds(const LevelRecord& level, double baseSpeed, int depth);

// The search over the field of the game state (the level set up, baseSpeed
// and the paddle's line as a serve leaves them): a ghost for every ball kind,
// every speed of GhostSpeeds(depth 2), every whole x from which a ball resting
// on the paddle's top can leave and every angle the paddle gives (148 to 236).
// Each ghost runs until it meets a brick a hit would change, reaches the
// paddle's line, or comes back to a state it had: an orbit. `takenAway`, when
// given, marks the bricks to destroy that were taken off the field: an orbit
// is kept only when one of them lies where no probe of a ghost's way to it
// reads, as that brick can be the one left. Each orbit kept is played again
// by MoveBall on the game state, which it leaves as it was. `threads` share
// out the ghosts; the result is the same for any number.
//
// `fromBricks` adds ghosts launched off each face of each brick taken away,
// as a ball leaves a brick it has just broken: a ball can come to a cycle
// after its last hit of a brick rather than from the paddle. The brick they
// leave counts as gone. They leave from inside the field and from empty
// cells only, but nothing proves that a ball can come to that face at that
// angle (a face inside a pocket of walls may be out of every ball's reach):
// what they add is an upper bound, for a designer to look at, not a verdict.
// About twenty times the ghosts.
OrbitSearch SearchOrbits(const CellMarks* takenAway = nullptr, int threads = 1,
                         bool fromBricks = false);
