// Sleeping in the browser: every wait is a sleep in the browser's event loop
// (ASYNCIFY unwinds the program's stack and winds it back), so the page stays
// alive while the game's own loops run unchanged.
#include <emscripten.h>

#include <algorithm>

#include "platform/pc/pc.h"
#include "platform/web/machine.h"

namespace {
// A loop that only polls is given a turn after this long without one.
constexpr double BusyMs = 30;
double lastYield = 0;  // when the program last gave the browser a turn
}  // namespace

// A hidden page's program sleeps until the page is shown again: its time
// stands still meanwhile, and so does everything it does.
constexpr unsigned HiddenNapMs = 250;

void SleepMs(double milliseconds) {
    emscripten_sleep(static_cast<unsigned>(std::max(0.0, milliseconds)));
    while (PageHidden()) emscripten_sleep(HiddenNapMs);
    lastYield = NowMs();
}

void YieldIfBusy() {
    if (PageHidden() || NowMs() - lastYield >= BusyMs) {
        // The browser draws the canvas in this turn: it gets the page as it is.
        ShowPage(ShowWhileBusy);
        SleepMs(0);
    }
}
