// The presenter of page 0.
#include "platform/sdl/presenter.h"

#include <algorithm>
#include <cstring>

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

Presenter::Presenter(SDL_Renderer* target, uint32_t pixelFormat, bool keepAspect)
    : renderer(target), format(pixelFormat), aspect(keepAspect), frame(Width * Height) {
    SDL_RendererInfo info;
    scalesItself =
        SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (scalesItself) {
        if (SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight) != 0) {
            error = "cannot read the window's size";
            return;
        }
        place = PlaceInOutput();
        if (!MakeScaledTexture(place.w, place.h)) error = "cannot create the picture's texture";
        return;
    }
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

SDL_Rect Presenter::PlaceInOutput() const {
    const double pictureHeight = aspect ? 240 : Height;
    const double scale = std::min(outputWidth / double(Width), outputHeight / pictureHeight);
    SDL_Rect rect;
    rect.w = std::max(1, static_cast<int>(Width * scale + 0.5));
    rect.h = std::max(1, static_cast<int>(pictureHeight * scale + 0.5));
    rect.x = (outputWidth - rect.w) / 2;
    rect.y = (outputHeight - rect.h) / 2;
    return rect;
}

bool Presenter::MakeScaledTexture(int width, int height) {
    if (texture) SDL_DestroyTexture(texture);
    texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
    sourceColumn.resize(width);
    for (int x = 0; x < width; ++x) sourceColumn[x] = x * Width / width;
    return texture != nullptr;
}

void Presenter::Present(const uint8_t* page, const uint32_t lookup[256], bool showPointer,
                        int pointerColumn, int pointerRow) {
    for (int i = 0; i < Width * Height; ++i) frame[i] = lookup[page[i]];
    if (showPointer) DrawPointerArrow(frame.data(), Width, pointerColumn, pointerRow);
    if (scalesItself) {
        PresentScaled(frame.data());
        return;
    }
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

// Nearest-neighbour scaling a row at a time: a row of the page is widened
// once, and the window rows that show the same page row are copies of it.
void Presenter::PresentScaled(const uint32_t* colours) {
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0) return;
    const bool resized = width != outputWidth || height != outputHeight;
    if (resized) {
        outputWidth = width;
        outputHeight = height;
        place = PlaceInOutput();
        if (!MakeScaledTexture(place.w, place.h)) return;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return;
    auto* out = static_cast<uint8_t*>(pixels);
    int shownRow = -1;
    const uint8_t* shown = nullptr;
    for (int y = 0; y < place.h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(out + y * pitch);
        const int pageRow = y * Height / place.h;
        if (pageRow == shownRow) {
            std::memcpy(row, shown, place.w * sizeof(uint32_t));
            continue;
        }
        const uint32_t* source = colours + pageRow * Width;
        const int times = place.w / Width;
        if (times == 1 && place.w == Width) {
            std::memcpy(row, source, Width * sizeof(uint32_t));
        } else if (times * Width == place.w) {
            // A whole number of window columns to a page column: no look-up.
            uint32_t* to = row;
            for (int x = 0; x < Width; ++x, to += times) std::fill_n(to, times, source[x]);
        } else {
            for (int x = 0; x < place.w; ++x) row[x] = source[sourceColumn[x]];
        }
        shownRow = pageRow;
        shown = reinterpret_cast<const uint8_t*>(row);
    }
    SDL_UnlockTexture(texture);
    // Only the bars beside the picture are painted black: clearing the whole
    // window first would cost as much as the picture itself.
    SDL_Rect bars[4] = {
        {0, 0, outputWidth, place.y},
        {0, place.y + place.h, outputWidth, outputHeight - place.y - place.h},
        {0, place.y, place.x, place.h},
        {place.x + place.w, place.y, outputWidth - place.x - place.w, place.h},
    };
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderFillRects(renderer, bars, 4);
    SDL_RenderCopy(renderer, texture, nullptr, &place);
    SDL_RenderPresent(renderer);
}

SDL_Rect Presenter::PictureRect() const {
    int windowWidth = 0, windowHeight = 0, rendererWidth = 0, rendererHeight = 0;
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    if (window) SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    SDL_GetRendererOutputSize(renderer, &rendererWidth, &rendererHeight);
    // On a high-density display the renderer counts more pixels than the window.
    double density = windowWidth > 0 && rendererWidth > 0 ? double(windowWidth) / rendererWidth : 1;
    SDL_Rect rect;
    if (scalesItself) {
        rect = place;
    } else {
        // The logical picture's size in window pixels: its viewport times its scale.
        SDL_Rect viewport;
        float scaleX = 1, scaleY = 1;
        SDL_RenderGetViewport(renderer, &viewport);
        SDL_RenderGetScale(renderer, &scaleX, &scaleY);
        rect = {static_cast<int>(viewport.x * scaleX), static_cast<int>(viewport.y * scaleY),
                static_cast<int>(viewport.w * scaleX), static_cast<int>(viewport.h * scaleY)};
    }
    rect.x = static_cast<int>(rect.x * density);
    rect.y = static_cast<int>(rect.y * density);
    rect.w = static_cast<int>(rect.w * density);
    rect.h = static_cast<int>(rect.h * density);
    return rect;
}
