// The computer player's hand: what it does at each wait for a click and at
// each pass of play, looking at the game as the screen shows it.
#include "tools/checker/player.h"

#include <algorithm>
#include <cmath>

#include "game/state.h"
#include "tools/checker/foresight.h"

namespace {

constexpr uint16_t PaddleLine = 190;
constexpr int Horizon = 400;     // steps a ball is followed to the paddle
constexpr int AimHorizon = 300;  // steps a bounce is followed to a brick
constexpr int MaxAimFrames = 140;

bool Helpful(uint8_t kind) {
    switch (kind) {
        case CapsuleLife:
        case CapsuleTwoLives:
        case CapsuleWider:
        case CapsuleExtraBall:
        case CapsuleCannon:
        case CapsuleFlying:
            return true;
        default:
            return kind > CapsulePoints && kind <= CapsulePoints + 3;  // 100 to 300 points
    }
}

bool Harmful(uint8_t kind) {
    return kind == CapsuleLoseBall || kind == CapsuleNarrower;
}

// The passes (1: the next one) in which the capsule is level with the paddle
// and would be caught by it; false when it falls out first.
bool CatchWindow(const Capsule& capsule, int& first, int& last) {
    first = last = 0;
    for (int step = 1; step < 200; ++step) {
        const double y = capsule.y + step * capsule.speed;
        if (y > 199 - capsule.height) break;
        const bool level = game.paddleY + game.paddleHeight >= y &&
                           y + capsule.height + capsule.speed >= game.paddleY;
        if (level) {
            if (first == 0) first = step;
            last = step;
        } else if (first != 0) {
            break;
        }
    }
    return first != 0;
}

}  // namespace

ComputerPlayer::ComputerPlayer(Script& script, uint32_t seed, int handSpeed)
    : script_(script), random_(seed), handSpeed_(std::max(1, handSpeed)) {}

void ComputerPlayer::Press(bool down) {
    held_ = down;
    script_.ButtonsNow(down ? ButtonsLeft : ButtonsNone);
}

bool ComputerPlayer::Turn(Script::HandMoment moment) {
    if (moment == Script::HandIdle) {
        // Every wait of the serve is for the left button to go down or up:
        // the hand does the other. The release after the launch click starts play.
        if (held_) {
            Press(false);
            phase_ = phase_ == PhaseLaunching ? PhasePlay : PhaseAim;
        } else {
            Press(true);
            if (phase_ != PhaseLaunching) phase_ = PhaseAim;
        }
        if (phase_ == PhaseAim) {
            aimTarget_ = -1;
            aimFrames_ = 0;
            plan_.valid = false;
        }
        return true;
    }
    if (phase_ == PhaseAim) Aim();
    if (phase_ == PhasePlay) Play();
    return true;
}

// The launch goes at angle 220 from the paddle's middle: the paddle is put
// where that line meets a brick soon. The place is drawn among all those
// within LaunchSlack steps of the soonest, so that runs with other seeds start
// otherwise even on a level that the first launch clears.
int ComputerPlayer::PlanLaunch() {
    constexpr int LaunchSlack = 40;
    int steps[320];
    int soonest = AimHorizon + 1;
    for (int x = 0; x <= 319 - 20; x += 2) {
        Ball ball{double(x + 6), double(PaddleLine - 7), game.baseSpeed, 220, 7, 7, BallNormal};
        steps[x] = StepsToBrick(ball, PaddleLine, AimHorizon);
        soonest = std::min(soonest, steps[x]);
    }
    int candidates[160];
    int count = 0;
    for (int x = 0; x <= 319 - 20; x += 2)
        if (steps[x] <= soonest + LaunchSlack) candidates[count++] = x;
    std::uniform_int_distribution<int> pick(0, count - 1);
    return candidates[pick(random_)];
}

void ComputerPlayer::Aim() {
    if (aimTarget_ < 0) aimTarget_ = PlanLaunch();
    ++aimFrames_;
    MoveToward(aimTarget_, false);
    if (game.paddleX == aimTarget_ || aimFrames_ > MaxAimFrames) {
        Press(true);
        phase_ = PhaseLaunching;
    }
}

bool ComputerPlayer::CatchesHarm(int paddleX) const {
    for (int i = 1; i <= MaxCapsules; ++i) {
        const Capsule& capsule = game.capsules[i];
        if (!capsule.active || !Harmful(capsule.kind)) continue;
        int first, last;
        // The position set now is the paddle's from the pass after next.
        if (!CatchWindow(capsule, first, last) || first > 2 || last < 2) continue;
        if (capsule.x + capsule.width >= paddleX && paddleX + game.paddleWidth >= capsule.x)
            return true;
    }
    return false;
}

void ComputerPlayer::MoveToward(int goal, bool avoidHarm) {
    const int maxX = 319 - game.paddleWidth;
    goal = std::clamp(goal, 0, maxX);
    pointerX_ = std::clamp(pointerX_, 0, maxX);
    int next = pointerX_ + std::clamp(goal - pointerX_, -handSpeed_, handSpeed_);
    if (avoidHarm && CatchesHarm(next)) {
        // Of the places within reach, the nearest to the goal that is safe.
        int best = -1;
        for (int x = std::max(0, pointerX_ - handSpeed_);
             x <= std::min(maxX, pointerX_ + handSpeed_); ++x)
            if (!CatchesHarm(x) && (best < 0 || std::abs(x - goal) < std::abs(best - goal)))
                best = x;
        if (best >= 0) next = best;
    }
    pointerX_ = next;
    script_.PointerNow(uint16_t(pointerX_), PaddleLine);
}

void ComputerPlayer::Play() {
    // The cannon fires while the button is held.
    const bool fire = game.paddleMode == PaddleCannon;
    if (fire != held_) Press(fire);

    const int width = game.paddleWidth;
    const int maxX = 319 - width;

    // The ball that reaches the paddle first, among those a paddle can still
    // save and whose meeting the hand can still change (from two passes on).
    Arrival target{};
    int targetSlot = 0;
    for (int i = 1; i <= game.ballCount; ++i) {
        Arrival a;
        if (!PredictArrival(game.balls[i], game.paddleY, Horizon, a) || a.lost || a.steps < 2)
            continue;
        if (targetSlot == 0 || a.steps < target.steps) {
            target = a;
            targetSlot = i;
        }
    }

    int goal = pointerX_;
    if (targetSlot != 0) {
        const Ball& at = target.atPaddle;
        const int reach = handSpeed_ * (target.steps - 1);
        // The paddle meets the ball from x - width to x + ball width; a couple
        // of pixels are kept from either end.
        const int low = std::max(0, int(std::ceil(at.x - width)) + 2);
        const int high = std::min(maxX, int(std::floor(at.x + at.width)) - 2);
        const bool same = plan_.valid && plan_.x == at.x && plan_.angle == at.angle &&
                          plan_.speed == at.speed && plan_.bricksLeft == game.bricksLeft &&
                          plan_.paddleWidth == width;
        if (same) {
            goal = plan_.paddleX;
        } else {
            std::uniform_real_distribution<double> noise(0.0, 8.0);
            double bestScore = 1e9;
            int best = -1;
            uint8_t lastAngle = 0;
            double lastSteps = 0;
            for (int x = low; x <= high; ++x) {
                if (std::abs(x - pointerX_) > reach) continue;
                const uint8_t angle = BouncedAngle(at, x, width, game.paddleEffect);
                Ball out = at;
                out.angle = angle;
                // Positions giving the same angle give the same path.
                const double steps = (best >= 0 && angle == lastAngle)
                                         ? lastSteps
                                         : StepsToBrick(out, game.paddleY, AimHorizon);
                lastAngle = angle;
                lastSteps = steps;
                const double score = steps + noise(random_);
                if (score < bestScore) {
                    bestScore = score;
                    best = x;
                }
            }
            if (best < 0) {
                // Out of reach whatever it aims at: the nearest place that meets it.
                const double middle = at.x + at.width / 2.0 - width / 2.0;
                best = int(std::lround(middle));
            }
            plan_ = {true, at.x, at.speed, at.angle, game.bricksLeft, width, best};
            goal = best;
        }
    } else if (game.ballCount > 0) {
        // Nothing to meet soon: under the lowest ball.
        int lowest = 1;
        for (int i = 2; i <= game.ballCount; ++i)
            if (game.balls[i].y > game.balls[lowest].y) lowest = i;
        goal = int(game.balls[lowest].x + game.balls[lowest].width / 2.0 - width / 2.0);
    }

    // A helpful capsule that comes down before the ball, when the hand can
    // fetch it and still be back in time.
    int fetchBy = 1 << 30;
    for (int i = 1; i <= MaxCapsules; ++i) {
        const Capsule& capsule = game.capsules[i];
        if (!capsule.active || !Helpful(capsule.kind)) continue;
        int first, last;
        if (!CatchWindow(capsule, first, last) || last < 2) continue;
        if (targetSlot != 0 && first >= target.steps) continue;
        const int low = std::max(0, int(capsule.x) - width + 1);
        const int high = std::min(maxX, int(capsule.x) + capsule.width - 1);
        const int place = std::clamp(pointerX_, low, high);
        if (std::abs(place - pointerX_) > handSpeed_ * (last - 1)) continue;
        const int when = std::max(first, 2);
        if (targetSlot != 0 && std::abs(goal - place) > handSpeed_ * (target.steps - when))
            continue;
        if (when < fetchBy) {
            fetchBy = when;
            goal = place;
        }
    }

    MoveToward(goal, true);
}
