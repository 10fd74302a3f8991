// Putting page 0 on the window: palette expansion into a streaming texture,
// then one copy to the renderer and the present. On a renderer that draws with
// the processor the picture is scaled here, a row at a time, into a texture of
// the window's size: the renderer's own per-pixel stretch costs twice as much.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

class Presenter {
  public:
    // `format`: SDL_PIXELFORMAT_RGB888 (XRGB8888, the cheap one) or ARGB8888.
    // `aspect`: stretch 320x200 to 4:3, as a CRT showed it; else square pixels.
    // Check Ok() after construction; Error() says what failed.
    Presenter(SDL_Renderer* renderer, uint32_t format, bool aspect);
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    bool Ok() const { return texture != nullptr; }
    const char* Error() const { return error; }

    // Shows the 320x200 page through the lookup (one 0xFFRRGGBB per index),
    // with the pointer's arrow at (pointerColumn, pointerRow) when showPointer.
    void Present(const uint8_t* page, const uint32_t lookup[256], bool showPointer = false,
                 int pointerColumn = 0, int pointerRow = 0);

    // Where the picture lies in the window, in window pixels (for the pointer's speed).
    SDL_Rect PictureRect() const;

  private:
    // The picture's place in the renderer's output, letterboxed at its shape.
    SDL_Rect PlaceInOutput() const;
    bool MakeScaledTexture(int width, int height);
    void PresentScaled(const uint32_t* frame);

    SDL_Renderer* renderer;
    uint32_t format;
    bool aspect;
    bool scalesItself = false;  // the processor draws: scale here
    SDL_Texture* texture = nullptr;
    const char* error = "";

    std::vector<uint32_t> frame;    // the page in colours, with the arrow
    std::vector<int> sourceColumn;  // for each column of the scaled picture
    SDL_Rect place{0, 0, 0, 0};     // where the scaled texture goes
    int outputWidth = 0;
    int outputHeight = 0;
};

// The lookup entry of a colour register: 6-bit components stretched to the
// full 8-bit range (63 becomes 255).
uint32_t ExpandDacEntry(uint8_t red, uint8_t green, uint8_t blue);
