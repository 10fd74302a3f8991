// The computer player: a hand on the scripted machine's mouse that plays the
// real game. It clicks through the serve's waits, aims the launch, keeps the
// paddle under the ball that comes down first and uses the paddle's
// deflection to send it at the bricks that remain; it fires the cannon,
// catches the helpful capsules and keeps out of the way of the harmful ones.
#pragma once

#include <cstdint>
#include <random>

#include "platform/script/script.h"

class ComputerPlayer {
  public:
    enum Phase : uint8_t {
        PhaseAim,        // the serve: clicking through its waits, then aiming
        PhaseLaunching,  // the launch click is down
        PhasePlay,       // the ball is in play
    };

    // `handSpeed`: the most pixels the hand moves the paddle in one pass
    // (8 at 70 passes a second is a quick but human hand).
    ComputerPlayer(Script& script, uint32_t seed, int handSpeed = 8);

    // The hand's turn: give it to Script::hand. Never ends the run itself.
    bool Turn(Script::HandMoment moment);

    Phase phase() const { return phase_; }
    bool holds() const { return held_; }  // the left button, as the hand last set it

  private:
    void Press(bool down);
    void Aim();
    void Play();
    int PlanLaunch();
    void MoveToward(int goal, bool avoidHarm);
    bool CatchesHarm(int paddleX) const;

    Script& script_;
    std::mt19937 random_;
    int handSpeed_;
    Phase phase_ = PhaseAim;
    bool held_ = false;
    int pointerX_ = 160;
    int aimTarget_ = -1;
    int aimFrames_ = 0;

    // The last plan for a ball on its way to the paddle: kept while the ball's
    // arrival and the field stay as they were.
    struct Plan {
        bool valid = false;
        double x = 0, speed = 0;
        uint8_t angle = 0;
        uint16_t bricksLeft = 0;
        int paddleWidth = 0;
        int paddleX = 0;
    } plan_;
};
