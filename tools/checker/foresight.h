// The computer player's foresight: a ball's coming steps over the field as it
// is now, by the ball mover's own arithmetic, and the paddle's bounce.
#pragma once

#include <cstdint>

#include "game/state.h"

// What one step of a ball met.
enum StepEnd : uint8_t {
    StepOn,      // still flying
    StepPaddle,  // at the paddle's line, moving down: the pass the paddle test is made
    StepLost,    // past the bottom test: gone whatever the paddle does
};

struct StepResult {
    StepEnd end;
    bool hitBrick;  // a probe met a brick that must be destroyed
};

// The cells that probes met, [column][row - 1]: where a ball that circles
// bounces, to name them to the level's designer.
struct CellMarks {
    bool met[FieldColumns][FieldRows] = {};
};

// One MoveBall step of `ball` without touching the field: the probes bounce
// it off every non-empty cell (a big ball goes through), the walls turn it.
// The cells the probes met are marked in `marks` when it is given.
StepResult StepBall(Ball& ball, uint16_t paddleY, CellMarks* marks = nullptr);

// The angle a ball leaves with when the paddle at paddleX (paddleWidth wide)
// meets it: the paddle's deflection and its limits, as the ball mover has them.
uint8_t BouncedAngle(const Ball& ball, int paddleX, int paddleWidth, uint8_t effect);

struct Arrival {
    bool lost;      // no paddle can save it
    int steps;      // passes until the paddle test (1: the next pass)
    Ball atPaddle;  // the ball in that pass, before the bounce
};

// Follows the ball until it reaches the paddle's line or is lost, at most
// `horizon` steps; false when it does neither within them.
bool PredictArrival(const Ball& ball, uint16_t paddleY, int horizon, Arrival& arrival);

// Steps until the ball, leaving the paddle, first meets a brick that must be
// destroyed; `horizon` + 1 when it comes back down first or meets none.
int StepsToBrick(Ball ball, uint16_t paddleY, int horizon);
