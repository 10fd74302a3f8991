// The pace of the programs' loops: a frame shown and slept out at the frame
// rate, and the idle turn of the loops that wait for the mouse or the keys.
#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/platform.h"
#include "platform/record/session.h"
#include "platform/sdl/machine.h"

double RefreshPeriodMs() {
    static double period = 0;
    if (period == 0) {
        SDL_DisplayMode mode;
        int index = TheMachine().window ? SDL_GetWindowDisplayIndex(TheMachine().window) : 0;
        if (SDL_GetCurrentDisplayMode(std::max(index, 0), &mode) == 0 && mode.refresh_rate > 0)
            period = 1000.0 / mode.refresh_rate;
        else
            period = 1000.0 / 60;
    }
    return period;
}

void PaceFrame() {
    Machine& m = TheMachine();
    // A frame holds as many random numbers as the recorded one did.
    Asked(AnswerFrame, TakeDrawCount());
    if (IsTimedemo()) return;
    if (m.options.rate == 0) {
        // Unpaced: the program runs flat out; the screen follows at its own rate.
        PumpEvents();
        PresentIfDue(RefreshPeriodMs());
        return;
    }
    PresentNow();
    auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / m.options.rate));
    auto now = Clock::now();
    if (!m.framePaced || now - m.nextFrame > period) {
        // First frame, or late by more than a frame: start counting again from now
        // rather than rushing to catch up.
        m.nextFrame = now + period;
        m.framePaced = true;
    } else {
        m.nextFrame += period;
    }
    std::this_thread::sleep_until(m.nextFrame);
    // The hand as it is at the start of the next pass, whose reads of the mouse
    // and the keys then need no other look at the window system.
    PumpEvents();
}

void IdleWait() {
    Machine& m = TheMachine();
    m.framePaced = false;  // a wait is not a late frame
    if (IsReplaying()) {
        // As long as the recorded game idled here, the viewer's window kept alive.
        auto until = Clock::now() + std::chrono::milliseconds(TakeAnswer(AnswerIdle).value);
        if (IsTimedemo()) return;
        do {
            PresentIfDue(RefreshPeriodMs() * 0.9);
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            WaitForEvents(static_cast<int>(std::clamp<long>(left.count(), 1, 12)));
        } while (Clock::now() < until);
        return;
    }
    auto start = Clock::now();
    PresentIfDue(RefreshPeriodMs() * 0.9);
    // A short timeout: the caller polls the mouse or the keys after each turn.
    WaitForEvents(12);
    PresentIfDue(RefreshPeriodMs() * 0.9);
    PutIdle(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
}
