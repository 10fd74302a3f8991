// The picture on the window's own pixels, drawn again only where it changed.
#include "platform/sdl/surface_picture.h"

#include <algorithm>
#include <cstring>

#include "platform/pc/pointer.h"

namespace {
constexpr int Width = 320;
constexpr int Height = 200;
}  // namespace

SDL_Rect PlacePicture(int outputWidth, int outputHeight, bool aspect) {
    const double pictureHeight = aspect ? 240 : Height;
    const double scale = std::min(outputWidth / double(Width), outputHeight / pictureHeight);
    SDL_Rect rect;
    rect.w = std::clamp(static_cast<int>(Width * scale + 0.5), 1, std::max(outputWidth, 1));
    rect.h =
        std::clamp(static_cast<int>(pictureHeight * scale + 0.5), 1, std::max(outputHeight, 1));
    rect.x = std::max(0, (outputWidth - rect.w) / 2);
    rect.y = std::max(0, (outputHeight - rect.h) / 2);
    return rect;
}

SurfacePicture::SurfacePicture(bool keepAspect)
    : aspect(keepAspect), shownPage(Width * Height), frame(Width * Height) {}

bool SurfacePicture::SameSurface(const SDL_Surface* surface) const {
    return surface->w == surfaceWidth && surface->h == surfaceHeight &&
           surface->pitch == surfacePitch && surface->format->format == surfaceFormat &&
           surface->pixels == surfacePixels;
}

void SurfacePicture::Adopt(const SDL_Surface* surface) {
    surfaceWidth = surface->w;
    surfaceHeight = surface->h;
    surfacePitch = surface->pitch;
    surfaceFormat = surface->format->format;
    surfacePixels = surface->pixels;
    direct = surfaceFormat == SDL_PIXELFORMAT_RGB888 || surfaceFormat == SDL_PIXELFORMAT_ARGB8888;
    place = PlacePicture(surfaceWidth, surfaceHeight, aspect);
    sourceColumn.resize(place.w);
    for (int x = 0; x < place.w; ++x) sourceColumn[x] = x * Width / place.w;
    scratch.resize(direct ? 0 : place.w);
}

void SurfacePicture::MarkArrowRows(int row) {
    for (int y = std::max(row, 0); y < std::min(row + PointerArrowRows, Height); ++y)
        changed[y] = true;
}

// A row is drawn again when its bytes changed, or when the arrow left it or
// came over it.
void SurfacePicture::MarkChangedRows(const uint8_t* page, bool showPointer, int column, int row) {
    for (int y = 0; y < Height; ++y)
        changed[y] = std::memcmp(page + y * Width, shownPage.data() + y * Width, Width) != 0;
    const bool arrowMoved =
        showPointer != shownArrow || (showPointer && (column != shownColumn || row != shownRow));
    if (!arrowMoved) return;
    if (shownArrow) MarkArrowRows(shownRow);
    if (showPointer) MarkArrowRows(row);
}

const std::vector<SDL_Rect>& SurfacePicture::Update(SDL_Surface* surface, const uint8_t* page,
                                                    const uint32_t lookup[256], bool showPointer,
                                                    int pointerColumn, int pointerRow) {
    bands.clear();
    if (!surface || !surface->pixels || surface->w < 1 || surface->h < 1) return bands;
    // A colour register changed: every row that shows it changes, which is
    // nearly always most of them (fades, the flame), so all rows are drawn.
    bool whole = !known || !SameSurface(surface) ||
                 std::memcmp(lookup, shownLookup.data(), sizeof shownLookup) != 0;
    if (!SameSurface(surface)) Adopt(surface);
    if (whole)
        changed.fill(true);
    else
        MarkChangedRows(page, showPointer, pointerColumn, pointerRow);

    for (int y = 0; y < Height; ++y) {
        if (!changed[y]) continue;
        const uint8_t* from = page + y * Width;
        uint32_t* to = frame.data() + y * Width;
        for (int x = 0; x < Width; ++x) to[x] = lookup[from[x]];
        std::memcpy(shownPage.data() + y * Width, from, Width);
    }
    // Rows left alone already hold the arrow at this place: drawing it again
    // over them changes nothing.
    if (showPointer) DrawPointerArrow(frame.data(), Width, pointerColumn, pointerRow);
    std::memcpy(shownLookup.data(), lookup, sizeof shownLookup);
    shownArrow = showPointer;
    shownColumn = pointerColumn;
    shownRow = pointerRow;

    if (whole) PaintBars(surface);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        known = false;  // a lost frame: the next one draws everything
        return bands;
    }
    for (int first = 0; first < Height;) {
        if (!changed[first]) {
            ++first;
            continue;
        }
        int end = first + 1;
        while (end < Height && changed[end]) ++end;
        SDL_Rect band = ScaleRows(surface, first, end);
        if (band.h > 0 && !whole) bands.push_back(band);
        first = end;
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (whole) bands.push_back({0, 0, surfaceWidth, surfaceHeight});
    known = true;
    return bands;
}

void SurfacePicture::PaintBars(SDL_Surface* surface) const {
    const SDL_Rect bars[4] = {
        {0, 0, surfaceWidth, place.y},
        {0, place.y + place.h, surfaceWidth, surfaceHeight - place.y - place.h},
        {0, place.y, place.x, place.h},
        {place.x + place.w, place.y, surfaceWidth - place.x - place.w, place.h},
    };
    SDL_FillRects(surface, bars, 4, SDL_MapRGB(surface->format, 0, 0, 0));
}

// Nearest-neighbour scaling a row at a time: a page row is widened once, and
// the surface rows that show the same page row are copies of it.
SDL_Rect SurfacePicture::ScaleRows(SDL_Surface* surface, int first, int end) {
    // The surface rows y whose page row y * Height / place.h lies in [first, end).
    const int top = (first * place.h + Height - 1) / Height;
    const int bottom = (end * place.h + Height - 1) / Height;
    const int bytesPerPixel = surface->format->BytesPerPixel;
    const size_t rowBytes = static_cast<size_t>(place.w) * bytesPerPixel;
    auto* pixels = static_cast<uint8_t*>(surface->pixels);
    const uint8_t* shown = nullptr;
    int shownPageRow = -1;
    for (int y = top; y < bottom; ++y) {
        uint8_t* row = pixels + static_cast<size_t>(place.y + y) * surface->pitch +
                       static_cast<size_t>(place.x) * bytesPerPixel;
        const int pageRow = y * Height / place.h;
        if (pageRow == shownPageRow) {
            std::memcpy(row, shown, rowBytes);
            continue;
        }
        const uint32_t* source = frame.data() + pageRow * Width;
        if (direct) {
            Widen(source, reinterpret_cast<uint32_t*>(row));
        } else {
            Widen(source, scratch.data());
            SDL_ConvertPixels(place.w, 1, SDL_PIXELFORMAT_ARGB8888, scratch.data(), place.w * 4,
                              surfaceFormat, row, surface->pitch);
        }
        shownPageRow = pageRow;
        shown = row;
    }
    return {place.x, place.y + top, place.w, bottom - top};
}

void SurfacePicture::Widen(const uint32_t* source, uint32_t* row) const {
    const int times = place.w / Width;
    if (times * Width == place.w) {
        // A whole number of surface columns to a page column: no look-up.
        for (int x = 0; x < Width; ++x, row += times) std::fill_n(row, times, source[x]);
    } else {
        for (int x = 0; x < place.w; ++x) row[x] = source[sourceColumn[x]];
    }
}
