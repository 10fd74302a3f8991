// Game controllers through SDL's GameController API, mapped onto the mouse
// driver and the keyboard controller of the machine.
#include "platform/sdl/gamepad.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/pc/pc.h"
#include "platform/platform.h"
#include "platform/sdl/machine.h"

namespace {

GamepadState& Pad() {
    static GamepadState pad;
    return pad;
}

void Button(uint8_t button, bool down) {
    GamepadState& pad = Pad();
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
        case SDL_CONTROLLER_BUTTON_B:
            HandButton(button == SDL_CONTROLLER_BUTTON_A ? ButtonsLeft : ButtonsRight, down);
            break;
        case SDL_CONTROLLER_BUTTON_START:
            // Esc as the keyboard gives it: held for the play loop's look at
            // the last scan code, typed into the key buffer once (and the end
            // of a replay).
            HandKey(KeyEscape, 0, 0, down);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            pad.left = down;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            pad.right = down;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            pad.up = down;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            pad.down = down;
            break;
        default:
            break;
    }
}

}  // namespace

double GamepadAxis(int16_t stick, bool negative, bool positive) {
    if (negative != positive) return positive ? 1.0 : -1.0;
    int magnitude = std::abs(static_cast<int>(stick));
    if (magnitude <= StickDeadZone) return 0;
    double t = std::min(1.0, (magnitude - StickDeadZone) / double(32767 - StickDeadZone));
    return stick < 0 ? -t * t : t * t;
}

void GamepadStep(GamepadState& pad, double nowMs, uint16_t sensitivityX, uint16_t sensitivityY,
                 double& dx, double& dy) {
    double elapsed = pad.movedAt < 0 ? 0 : std::clamp(nowMs - pad.movedAt, 0.0, GamepadMaxStepMs);
    pad.movedAt = nowMs;
    double seconds = elapsed / 1000;
    dx = GamepadAxis(pad.stickX, pad.left, pad.right) * GamepadUnitsPerSecond * sensitivityX *
         seconds;
    dy = GamepadAxis(pad.stickY, pad.up, pad.down) * GamepadUnitsPerSecond * sensitivityY * seconds;
}

void OpenGamepads() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        // The mouse is enough to play: say it once and go on.
        std::fprintf(stderr, "%s: no game controllers (%s)\n", TheSdlMachine().programName.c_str(),
                     SDL_GetError());
        return;
    }
    // Those already plugged in arrive as "device added" events too.
}

void HandleGamepadEvent(const SDL_Event& event) {
    GamepadState& pad = Pad();
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_IsGameController(event.cdevice.which) &&
                !SDL_GameControllerOpen(event.cdevice.which))
                std::fprintf(stderr, "%s: cannot use the game controller: %s\n",
                             TheSdlMachine().programName.c_str(), SDL_GetError());
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (SDL_GameController* controller =
                    SDL_GameControllerFromInstanceID(event.cdevice.which))
                SDL_GameControllerClose(controller);
            // Nothing stays held on a controller that is gone.
            pad = GamepadState();
            HandLetGo();
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) pad.stickX = event.caxis.value;
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) pad.stickY = event.caxis.value;
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            Button(event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        default:
            break;
    }
}

void MoveByGamepad(double nowMs) {
    Pc& m = ThePc();
    double dx = 0, dy = 0;
    GamepadStep(Pad(), nowMs, m.pointer.sensitivityX, m.pointer.sensitivityY, dx, dy);
    if (dx == 0 && dy == 0) return;
    // The shown arrow (the editor's) crosses its 640 units as the hidden
    // pointer crosses the game's 320 columns.
    if (m.pointerShows > 0) dx *= 2;
    HandStepped(dx, dy);
}
