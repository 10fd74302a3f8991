// The presenter of page 0.
#include "platform/sdl/presenter.h"

#include "platform/sdl/pointer.h"

namespace {
constexpr int Width = 320;
constexpr int Height = 200;

uint32_t Expand6(uint8_t value) {
    value &= 63;
    return static_cast<uint32_t>((value << 2) | (value >> 4));
}
}  // namespace

uint32_t ExpandDacEntry(uint8_t red, uint8_t green, uint8_t blue) {
    return 0xFF000000u | (Expand6(red) << 16) | (Expand6(green) << 8) | Expand6(blue);
}

Presenter::Presenter(SDL_Renderer* target, uint32_t format, bool aspect) : renderer(target) {
    // Logical size: the renderer scales the frame to fill it and letterboxes
    // the rest of the window, whatever the window's shape.
    if (SDL_RenderSetLogicalSize(renderer, Width, aspect ? 240 : Height) != 0) {
        error = "cannot set the picture's size";
        return;
    }
    texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, Width, Height);
    if (!texture) error = "cannot create the picture's texture";
}

Presenter::~Presenter() {
    if (texture) SDL_DestroyTexture(texture);
}

void Presenter::Present(const uint8_t* page, const uint32_t lookup[256], bool showPointer,
                        int pointerColumn, int pointerRow) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return;  // a lost frame, no more
    int rowPixels = pitch / 4;
    auto* out = static_cast<uint32_t*>(pixels);
    for (int y = 0; y < Height; ++y) {
        const uint8_t* in = page + y * Width;
        uint32_t* row = out + y * rowPixels;
        for (int x = 0; x < Width; ++x) row[x] = lookup[in[x]];
    }
    if (showPointer) DrawPointerArrow(out, rowPixels, pointerColumn, pointerRow);
    SDL_UnlockTexture(texture);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

SDL_Rect Presenter::PictureRect() const {
    // The logical picture's size in window pixels: its viewport times its scale.
    SDL_Rect viewport;
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetViewport(renderer, &viewport);
    SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    int windowWidth = 0, windowHeight = 0, outputWidth = 0, outputHeight = 0;
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    if (window) SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
    // On a high-density display the renderer counts more pixels than the window.
    double density = windowWidth > 0 && outputWidth > 0 ? double(windowWidth) / outputWidth : 1;
    SDL_Rect rect;
    rect.x = static_cast<int>(viewport.x * scaleX * density);
    rect.y = static_cast<int>(viewport.y * scaleY * density);
    rect.w = static_cast<int>(viewport.w * scaleX * density);
    rect.h = static_cast<int>(viewport.h * scaleY * density);
    return rect;
}
