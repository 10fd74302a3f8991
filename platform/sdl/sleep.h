// Sleeping until the window system has input for the program, or a timeout.
#pragma once

struct SDL_Window;

// Returns when input waits (not yet handled) or after `timeoutMs`, without
// any message through the window system.
void SleepUntilInput(SDL_Window* window, int timeoutMs);
