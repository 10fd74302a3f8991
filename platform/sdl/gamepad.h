// Game controllers: the stick and the d-pad move the mouse driver's pointer,
// A and B are its left and right buttons, Start is Esc. The mouse keeps
// working beside them; the programs only ever see a mouse and a keyboard.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>

struct GamepadState {
    int16_t stickX = 0;  // the left stick, -32768 to 32767
    int16_t stickY = 0;
    bool left = false, right = false, up = false, down = false;  // the d-pad
    double movedAt = -1;                                         // ms; -1 before the first move
};

// Below this the stick is at rest: worn sticks never quite centre.
constexpr int StickDeadZone = 8000;
// Pointer units a second at full deflection, per unit of sensitivity: at the
// game's default 25 the paddle crosses the screen's 320 columns in about
// half a second.
constexpr double GamepadUnitsPerSecond = 24;
// A longer gap (a window being dragged, a slow frame) moves no further.
constexpr double GamepadMaxStepMs = 50;

// The deflection of one axis, -1 to 1, from the stick (beyond the dead zone,
// squared for fine control near the centre) or the d-pad (full).
double GamepadAxis(int16_t stick, bool negative, bool positive);
// How far the pointer moves in driver units for the time from the last move
// to `nowMs`, at the driver's sensitivities; remembers `nowMs`.
void GamepadStep(GamepadState& pad, double nowMs, uint16_t sensitivityX, uint16_t sensitivityY,
                 double& dx, double& dy);

// Opens the controllers there are, and those plugged in later (with the video).
void OpenGamepads();
// A controller event: plugged in, out, stick, d-pad, buttons.
void HandleGamepadEvent(const SDL_Event& event);
// Moves the pointer for the time since the last call while the stick or the
// d-pad is held. Called at each turn of the event pump.
void MoveByGamepad(double nowMs);
