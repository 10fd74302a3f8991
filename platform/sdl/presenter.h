// Putting page 0 on the window. Through a renderer that draws with the
// graphics card: palette expansion into a streaming texture, one copy and the
// present. Where the processor draws, straight into the window's own pixels,
// and only the rows that changed since the last showing are scaled and sent.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sdl/surface_picture.h"

class Presenter {
  public:
    // Through `renderer`. `format`: SDL_PIXELFORMAT_RGB888 (XRGB8888, the
    // cheap one) or ARGB8888.
    // `aspect`: stretch 320x200 to 4:3, as a CRT showed it; else square pixels.
    // Check Ok() after construction; Error() says what failed.
    Presenter(SDL_Renderer* renderer, uint32_t format, bool aspect);
    // Into the window's surface; the window must have no renderer.
    Presenter(SDL_Window* window, bool aspect);
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    bool Ok() const { return texture != nullptr || picture != nullptr; }
    const char* Error() const { return error; }

    // Shows the 320x200 page through the lookup (one 0xFFRRGGBB per index),
    // with the pointer's arrow at (pointerColumn, pointerRow) when showPointer.
    void Present(const uint8_t* page, const uint32_t lookup[256], bool showPointer = false,
                 int pointerColumn = 0, int pointerRow = 0);
    // The next Present draws and sends all of the window: it was covered,
    // resized or switched to or from full screen.
    void RedrawAll();

    // Where the picture lies in the window, in window pixels (for the pointer's speed).
    SDL_Rect PictureRect() const;

  private:
    void PresentSurface(const uint8_t* page, const uint32_t lookup[256], bool showPointer,
                        int pointerColumn, int pointerRow);

    SDL_Renderer* renderer = nullptr;
    SDL_Window* window = nullptr;
    uint32_t format = SDL_PIXELFORMAT_RGB888;
    bool aspect;
    SDL_Texture* texture = nullptr;
    std::unique_ptr<SurfacePicture> picture;  // where the processor draws
    const char* error = "";

    std::vector<uint32_t> frame;  // the page in colours, with the arrow
};

// The lookup entry of a colour register: 6-bit components stretched to the
// full 8-bit range (63 becomes 255).
uint32_t ExpandDacEntry(uint8_t red, uint8_t green, uint8_t blue);
