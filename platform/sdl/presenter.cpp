// The presenter of page 0.
#include "platform/sdl/presenter.h"

#include <cstring>

#include "platform/pc/pointer.h"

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

Presenter::Presenter(SDL_Renderer* target, uint32_t pixelFormat, bool keepAspect)
    : renderer(target), format(pixelFormat), aspect(keepAspect), frame(Width * Height) {
    // Logical size: the renderer scales the frame to fill it and letterboxes
    // the rest of the window, whatever the window's shape.
    if (SDL_RenderSetLogicalSize(renderer, Width, aspect ? 240 : Height) != 0) {
        error = "cannot set the picture's size";
        return;
    }
    texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, Width, Height);
    if (!texture) error = "cannot create the picture's texture";
}

Presenter::Presenter(SDL_Window* target, bool keepAspect) : window(target), aspect(keepAspect) {
    if (!SDL_GetWindowSurface(window)) {
        error = "cannot draw in the window's pixels";
        return;
    }
    picture = std::make_unique<SurfacePicture>(aspect);
}

Presenter::~Presenter() {
    if (texture) SDL_DestroyTexture(texture);
}

void Presenter::Present(const uint8_t* page, const uint32_t lookup[256], bool showPointer,
                        int pointerColumn, int pointerRow) {
    if (picture) {
        PresentSurface(page, lookup, showPointer, pointerColumn, pointerRow);
        return;
    }
    if (!texture) return;
    for (int i = 0; i < Width * Height; ++i) frame[i] = lookup[page[i]];
    if (showPointer) DrawPointerArrow(frame.data(), Width, pointerColumn, pointerRow);
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return;  // a lost frame, no more
    auto* out = static_cast<uint8_t*>(pixels);
    for (int y = 0; y < Height; ++y)
        std::memcpy(out + y * pitch, frame.data() + y * Width, Width * sizeof(uint32_t));
    SDL_UnlockTexture(texture);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

// The surface is asked for at every showing: SDL makes a new one after a
// resize, and the picture notices it is new and draws all of it.
void Presenter::PresentSurface(const uint8_t* page, const uint32_t lookup[256], bool showPointer,
                               int pointerColumn, int pointerRow) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) {
        picture->Forget();  // a lost frame; the next one sends everything
        return;
    }
    const std::vector<SDL_Rect>& bands =
        picture->Update(surface, page, lookup, showPointer, pointerColumn, pointerRow);
    if (bands.empty()) return;
    if (SDL_UpdateWindowSurfaceRects(window, bands.data(), static_cast<int>(bands.size())) != 0)
        picture->Forget();
}

void Presenter::RedrawAll() {
    if (picture) picture->Forget();
}

SDL_Rect Presenter::PictureRect() const {
    if (picture) {
        // The window's surface counts the window's own pixels.
        int windowWidth = 0, windowHeight = 0;
        SDL_GetWindowSize(window, &windowWidth, &windowHeight);
        return PlacePicture(windowWidth, windowHeight, aspect);
    }
    int windowWidth = 0, windowHeight = 0, rendererWidth = 0, rendererHeight = 0;
    SDL_Window* shown = SDL_RenderGetWindow(renderer);
    if (shown) SDL_GetWindowSize(shown, &windowWidth, &windowHeight);
    SDL_GetRendererOutputSize(renderer, &rendererWidth, &rendererHeight);
    // On a high-density display the renderer counts more pixels than the window.
    double density = windowWidth > 0 && rendererWidth > 0 ? double(windowWidth) / rendererWidth : 1;
    // The logical picture's size in window pixels: its viewport times its scale.
    SDL_Rect viewport;
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetViewport(renderer, &viewport);
    SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    SDL_Rect rect = {static_cast<int>(viewport.x * scaleX), static_cast<int>(viewport.y * scaleY),
                     static_cast<int>(viewport.w * scaleX), static_cast<int>(viewport.h * scaleY)};
    rect.x = static_cast<int>(rect.x * density);
    rect.y = static_cast<int>(rect.y * density);
    rect.w = static_cast<int>(rect.w * density);
    rect.h = static_cast<int>(rect.h * density);
    return rect;
}
