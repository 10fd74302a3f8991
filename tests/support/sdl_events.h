// SDL keyboard events as the window system sends them, for the tests that
// feed the desktop host's key handler.
#pragma once

#include <SDL2/SDL.h>

#include <cstdio>

inline SDL_Event SdlKeyDown(SDL_Scancode key, SDL_Keycode symbol, uint16_t modifiers) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = key;
    event.key.keysym.sym = symbol;
    event.key.keysym.mod = modifiers;
    return event;
}

inline SDL_Event SdlKeyUp(SDL_Scancode key, SDL_Keycode symbol, uint16_t modifiers) {
    SDL_Event event = SdlKeyDown(key, symbol, modifiers);
    event.type = SDL_KEYUP;
    return event;
}

inline SDL_Event SdlText(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::snprintf(event.text.text, sizeof event.text.text, "%s", text);
    return event;
}
