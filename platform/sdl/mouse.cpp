// The host mouse: its relative motion and buttons passed to the PC core's
// mouse driver, and the capture that makes the motion the game's.
#include <cstdio>

#include "platform/pc/pc.h"
#include "platform/sdl/machine.h"

namespace {

uint16_t ButtonBit(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 1;
        case SDL_BUTTON_RIGHT:
            return 2;
        case SDL_BUTTON_MIDDLE:
            return 4;
        default:
            return 0;
    }
}

}  // namespace

void CaptureInputOnFocus() {
    SdlMachine& m = TheSdlMachine();
    if (!m.window) return;
    // Relative mode hides the host pointer and reports motion past the
    // window's edges, so the paddle can cross the whole screen in one sweep.
    if (SDL_SetRelativeMouseMode(SDL_TRUE) != 0) {
        static bool told = false;
        if (!told)
            std::fprintf(stderr, "%s: the mouse cannot be captured (%s); it may leave the window\n",
                         m.programName.c_str(), SDL_GetError());
        told = true;
    }
}

void ReleaseInputOnFocusLoss() {
    if (TheSdlMachine().videoReady) SDL_SetRelativeMouseMode(SDL_FALSE);
    HandLetGo();
}

void HandleMouseEvent(const SDL_Event& event) {
    SdlMachine& m = TheSdlMachine();
    if (event.type == SDL_MOUSEMOTION) {
        if (!SDL_GetRelativeMouseMode()) return;  // not ours while another window has the focus
        SDL_Rect picture = m.presenter ? m.presenter->PictureRect() : SDL_Rect{0, 0, 320, 200};
        HandMoved(event.motion.xrel, event.motion.yrel, picture.w, picture.h);
    } else if (event.type == SDL_MOUSEBUTTONDOWN) {
        if (!SDL_GetRelativeMouseMode()) {
            // A click into an unfocused window only gives it the mouse back.
            CaptureInputOnFocus();
            return;
        }
        HandButton(ButtonBit(event.button.button), true);
    } else {
        HandButton(ButtonBit(event.button.button), false);
    }
}
