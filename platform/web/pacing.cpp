// The pace of the programs' loops in the browser: every wait is a sleep in
// the browser's event loop (ASYNCIFY unwinds the program's stack and winds it
// back), so the page stays alive while the game's own loops run unchanged.
#include <emscripten.h>

#include <algorithm>

#include "platform/platform.h"
#include "platform/web/machine.h"

namespace {
// About one displayed frame: the browser draws and takes input at least this often.
constexpr double FramePeriodMs = 1000.0 / 60;
// A loop that only polls is given a turn after this long without one.
constexpr double BusyMs = 30;
uint32_t framesPaced = 0;
}  // namespace

// The frames the program has paced so far (the benchmark's count of passes).
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t WebFramesPaced() {
    return framesPaced;
}

void SleepMs(double milliseconds) {
    WebMachine& m = TheMachine();
    emscripten_sleep(static_cast<unsigned>(std::max(0.0, milliseconds)));
    m.lastYield = NowMs();
}

void YieldIfBusy() {
    if (NowMs() - TheMachine().lastYield >= BusyMs) {
        PresentNow();
        SleepMs(0);
    }
}

void PaceFrame() {
    WebMachine& m = TheMachine();
    ++framesPaced;
    if (m.rate <= 0) {
        // Unpaced: the program runs flat out, the canvas follows at the display's rate.
        PresentIfDue(FramePeriodMs);
        YieldIfBusy();
        return;
    }
    PresentNow();
    double period = 1000.0 / m.rate;
    double now = NowMs();
    if (!m.framePaced || now - m.nextFrame > period) {
        // First frame, or late by more than a frame: count again from now
        // rather than rushing to catch up.
        m.nextFrame = now + period;
        m.framePaced = true;
    } else {
        m.nextFrame += period;
    }
    SleepMs(m.nextFrame - now);
}

void IdleWait() {
    WebMachine& m = TheMachine();
    PresentIfDue(FramePeriodMs * 0.9);
    // A short sleep: the caller polls the mouse or the keys after each turn.
    SleepMs(12);
    PresentIfDue(FramePeriodMs * 0.9);
    m.framePaced = false;  // a wait is not a late frame
}

void WaitMs(uint16_t milliseconds) {
    double deadline = NowMs() + milliseconds;
    // Only the longer waits (the intro's frames) show page 0 meanwhile: a
    // beep's 5 or 10 ms must not grow by a drawing.
    if (milliseconds >= 20) PresentIfDue(FramePeriodMs);
    SleepMs(deadline - NowMs());
}
