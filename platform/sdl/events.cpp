// The event pump: every wait and poll of the machine comes through here, so
// the window stays responsive (moves, redraws, full screen, close) whatever
// loop the program is in.
#include "platform/platform.h"
#include "platform/record/session.h"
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
            TheMachine().windowStale = true;
            PresentNow();
            break;
        default:
            break;
    }
}

void Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            // Closing the window is the player's way out: at once, a normal end.
            NoteWindowClosed();
            EndProgram(0);
        case SDL_WINDOWEVENT:
            HandleWindowEvent(event.window);
            break;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (!IsReplaying()) HandleMouseEvent(event);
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
    if (!TheMachine().videoReady) return;
    // One read of the window system, then the queue drained: SDL_PollEvent
    // would read it again for every event.
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
        Handle(event);
    TheMachine().lastPumpMs = NowMs();
    MoveByGamepad(TheMachine().lastPumpMs);
}

void StopReplayByHand() {
    NoteWindowClosed();
    EndProgram(0);
}

void PollEvents() {
    // A pass of play reads the mouse and the keys several times within a few
    // microseconds; a millisecond between reads of the window system loses
    // nothing a hand can do and spares most of the system calls.
    if (NowMs() - TheMachine().lastPumpMs >= 1.0) PumpEvents();
    PresentIfDue(15);
}

void WaitForEvents(int timeoutMs) {
    if (!TheMachine().videoReady) {
        SDL_Delay(static_cast<uint32_t>(timeoutMs));
        return;
    }
    SleepUntilInput(TheMachine().window, timeoutMs);
    PumpEvents();
}
