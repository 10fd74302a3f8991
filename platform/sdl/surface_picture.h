// The picture kept on a surface of the window's own pixels, row by row: each
// showing compares page 0, the colours and the pointer's arrow with what the
// surface already holds, and scales again only the page rows that differ.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <vector>

// Where the 320x200 picture goes in an output of the given size: as large as
// it fits at its shape (4:3 when `aspect`, as a CRT showed it; else square
// pixels), centred. The rest of the output is the black bars.
SDL_Rect PlacePicture(int outputWidth, int outputHeight, bool aspect);

class SurfacePicture {
  public:
    explicit SurfacePicture(bool aspect);

    // The next Update draws all of the surface, the bars too: what it holds
    // was lost (the window was covered) or never shown.
    void Forget() { known = false; }

    // Brings `surface` up to the page seen through `lookup` (one 0xFFRRGGBB
    // per index), with the arrow's tip at (pointerColumn, pointerRow) when
    // showPointer. Returns the parts of the surface that changed, to be sent
    // to the screen: bands of whole picture rows, or all of the surface after
    // a change of colours, size or surface. Empty when nothing changed or the
    // surface could not be drawn. Valid until the next call.
    const std::vector<SDL_Rect>& Update(SDL_Surface* surface, const uint8_t* page,
                                        const uint32_t lookup[256], bool showPointer,
                                        int pointerColumn, int pointerRow);

  private:
    bool SameSurface(const SDL_Surface* surface) const;
    void Adopt(const SDL_Surface* surface);
    void MarkChangedRows(const uint8_t* page, bool showPointer, int column, int row);
    void MarkArrowRows(int row);
    void PaintBars(SDL_Surface* surface) const;
    // Scales page rows [first, end) into the surface; returns the band they cover.
    SDL_Rect ScaleRows(SDL_Surface* surface, int first, int end);
    void Widen(const uint32_t* source, uint32_t* row) const;

    bool aspect;
    bool known = false;  // the surface holds shownPage through shownLookup

    std::vector<uint8_t> shownPage;
    std::array<uint32_t, 256> shownLookup{};
    bool shownArrow = false;
    int shownColumn = 0;
    int shownRow = 0;

    // The surface last drawn: another size, format or memory is a new one.
    int surfaceWidth = 0;
    int surfaceHeight = 0;
    int surfacePitch = 0;
    uint32_t surfaceFormat = 0;
    const void* surfacePixels = nullptr;
    bool direct = false;  // the surface is XRGB8888 or ARGB8888: no conversion
    SDL_Rect place{0, 0, 0, 0};

    std::vector<uint32_t> frame;      // the page in colours, with the arrow
    std::vector<int> sourceColumn;    // for each column of the scaled picture
    std::vector<uint32_t> scratch;    // one scaled row, for the other formats
    std::array<bool, 200> changed{};  // page rows to draw again
    std::vector<SDL_Rect> bands;
};
