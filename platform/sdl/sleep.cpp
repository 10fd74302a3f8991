// The idle wait's sleep on the window system's connection.
//
// On X11, SDL_WaitEventTimeout wakes itself by sending a message to the game's
// window through a second connection to the X server. Nothing orders that
// connection with the one that later destroys the window: on a busy machine
// the server can take the destroy first, and the message then fails with
// BadWindow, which Xlib reports at SDL_Quit by ending the program with 1.
// So the wait sleeps on the connection's socket itself and sends nothing.
#include "platform/sdl/sleep.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#ifndef _WIN32
#include <poll.h>
#endif

namespace {

// The socket of the window's X connection; -1 on other window systems.
int DisplaySocket(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info)) return -1;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) return ConnectionNumber(info.info.x11.display);
#endif
    return -1;
}

}  // namespace

void SleepUntilInput(SDL_Window* window, int timeoutMs) {
    // Input that came in while the program was busy is handled at once.
    SDL_PumpEvents();
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return;
    int socket = DisplaySocket(window);
    if (socket < 0) {
        // Other window systems wake their wait on the same connection: no race.
        SDL_WaitEventTimeout(nullptr, timeoutMs);
        return;
    }
#ifndef _WIN32
    // The pump read everything the server had sent; what wakes the poll is new.
    pollfd display{socket, POLLIN, 0};
    poll(&display, 1, timeoutMs);
#endif
}
