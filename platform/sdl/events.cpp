// The event pump: every wait and poll of the machine comes through here, so
// the window stays responsive (moves, redraws, full screen, close) whatever
// loop the program is in.
#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/pc/pc.h"
#include "platform/sdl/gamepad.h"
#include "platform/sdl/machine.h"
#include "platform/sdl/sleep.h"

namespace {

void HandleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            CaptureInputOnFocus();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            ReleaseInputOnFocusLoss();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
            ThePc().screenStale = true;
            ShowPage(ShowNow);
            break;
        default:
            break;
    }
}

void Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            HandClosedWindow();
            break;
        case SDL_WINDOWEVENT:
            HandleWindowEvent(event.window);
            break;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            HandleMouseEvent(event);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
            HandleKeyEvent(event);
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            HandleGamepadEvent(event);
            break;
        default:
            break;
    }
}

}  // namespace

void PumpEvents() {
    SdlMachine& m = TheSdlMachine();
    if (!m.videoReady) return;
    // One read of the window system, then the queue drained: SDL_PollEvent
    // would read it again for every event.
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
        Handle(event);
    m.lastPumpMs = NowMs();
    MoveByGamepad(m.lastPumpMs);
}

void WaitForEvents(int timeoutMs) {
    SdlMachine& m = TheSdlMachine();
    if (!m.videoReady) {
        SDL_Delay(static_cast<uint32_t>(std::max(timeoutMs, 0)));
        return;
    }
    SleepUntilInput(m.window, timeoutMs);
    PumpEvents();
}

void SleepWithEvents(double ms) {
    const double deadline = NowMs() + ms;
    // In slices, handling events between them, so a long sleep leaves the
    // window responsive; the last slice ends on the deadline itself.
    for (;;) {
        double left = deadline - NowMs();
        if (left <= 0) break;
        std::this_thread::sleep_for(
            std::chrono::duration<double, std::milli>(std::min(left, 10.0)));
        if (deadline - NowMs() > 0) PumpEvents();
    }
    // The hand as it is at the end of the sleep.
    PumpEvents();
}
