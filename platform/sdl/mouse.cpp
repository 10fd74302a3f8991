// The mouse driver: the pointer moved by the host mouse's relative motion,
// the buttons, the show count.
#include <algorithm>
#include <cstdio>

#include "platform/platform.h"
#include "platform/record/session.h"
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
    Machine& m = TheMachine();
    // A replay ignores the hand: the pointer stays the viewer's.
    if (!m.window || IsReplaying()) return;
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
    Machine& m = TheMachine();
    if (m.videoReady) SDL_SetRelativeMouseMode(SDL_FALSE);
    // Buttons held when the window lost the mouse would otherwise stay down for ever.
    m.buttons.Clear();
}

void HandleMouseEvent(const SDL_Event& event) {
    Machine& m = TheMachine();
    if (event.type == SDL_MOUSEMOTION) {
        if (!SDL_GetRelativeMouseMode()) return;  // not ours while another window has the focus
        SDL_Rect picture = m.presenter ? m.presenter->PictureRect() : SDL_Rect{0, 0, 320, 200};
        if (m.pointerShows > 0)
            MoveShownPointer(m.pointer, event.motion.xrel, event.motion.yrel, picture.w, picture.h);
        else
            MovePointer(m.pointer, event.motion.xrel, event.motion.yrel, picture.w, picture.h);
    } else if (event.type == SDL_MOUSEBUTTONDOWN) {
        if (!SDL_GetRelativeMouseMode()) {
            // A click into an unfocused window only gives it the mouse back.
            CaptureInputOnFocus();
            return;
        }
        m.buttons.Down(ButtonBit(event.button.button), NowMs());
    } else {
        m.buttons.Up(ButtonBit(event.button.button), NowMs());
    }
}

bool MouseReset() {
    Machine& m = TheMachine();
    // A window system is the mouse: without one the program has ended (a
    // timedemo has neither, and needs neither).
    if (!IsTimedemo()) EnsureVideo();
    m.pointerShows = 0;
    m.buttons.Clear();
    SetPointer(m.pointer, 320, 100);
    return Answered(AnswerMouseReset, [] { return 1; }) != 0;
}

void MouseSetSensitivity(uint16_t horizontal, uint16_t vertical) {
    Machine& m = TheMachine();
    Asked(AnswerSensitivity, horizontal | uint32_t(vertical) << 16);
    // The driver's range is 0 to 100.
    m.pointer.sensitivityX = std::min<uint16_t>(horizontal, 100);
    m.pointer.sensitivityY = std::min<uint16_t>(vertical, 100);
}

void MouseSetPosition(uint16_t x, uint16_t y) {
    Asked(AnswerSetPosition, x | uint32_t(y) << 16);
    SetPointer(TheMachine().pointer, x, y);
}

uint16_t MouseX() {
    PollEvents();
    return uint16_t(Answered(AnswerMouseX, [] { return PointerX(TheMachine().pointer); }));
}

uint16_t MouseY() {
    PollEvents();
    return uint16_t(Answered(AnswerMouseY, [] { return PointerY(TheMachine().pointer); }));
}

uint16_t MouseButtons() {
    PollEvents();
    // A tap shows for a few frames, so the program's once-a-frame look sees it.
    return uint16_t(Answered(AnswerButtons, [] { return TheMachine().buttons.State(NowMs()); }));
}

// The arrow is drawn over the picture at each showing, never into page 0, so
// showing and hiding it costs nothing until the screen is next shown.
void MouseShow() {
    ++TheMachine().pointerShows;
}

void MouseHide() {
    --TheMachine().pointerShows;
}
