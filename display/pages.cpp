// The four pages (page 0 the screen, 1 to 3 off-screen buffers) and the
// primitives every picture is drawn with.
#include "display/pages.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/host_calls.h"
#include "platform/platform.h"

namespace {

uint8_t* pages[4] = {};

// The page's memory, or nullptr for a page number that names no page (or a
// page not obtained yet): every primitive then does nothing.
inline uint8_t* Page(int16_t page) {
    if (page == 0) return pages[0] ? pages[0] : (pages[0] = ScreenMemory());
    return (page > 0 && page < 4) ? pages[page] : nullptr;
}

}  // namespace

void OpenVideo() {
    pages[0] = ScreenMemory();
    // Blocks still held from an earlier set-up are kept, not obtained twice.
    for (int page = 1; page < 4; ++page) {
        if (pages[page]) continue;
        pages[page] = new (std::nothrow) uint8_t[PageSize];
        if (!pages[page]) {
            PlatformError("zelvanor: error 203: not enough memory for the screen pages");
            EndProgram(IoHeapOverflow);
        }
    }
    SetGraphicsMode();
}

void CloseVideo() {
    for (int page = 1; page < 4; ++page) {
        delete[] pages[page];
        pages[page] = nullptr;
    }
    SetTextMode();
}

uint8_t* PageMemory(int16_t page) {
    return Page(page);
}

void CopyPage(int16_t sourcePage, int16_t destinationPage) {
    const uint8_t* source = Page(sourcePage);
    uint8_t* destination = Page(destinationPage);
    if (source && destination && source != destination) std::memcpy(destination, source, PageSize);
}

void ClearPage(int16_t page) {
    if (uint8_t* memory = Page(page)) std::memset(memory, 0, PageSize);
}

void CopyBlock(int16_t width, int16_t height, int16_t sourcePage, int16_t sourceX, int16_t sourceY,
               int16_t destinationPage, int16_t destinationX, int16_t destinationY, bool opaque) {
    const uint8_t* source = Page(sourcePage);
    uint8_t* destination = Page(destinationPage);
    if (!source || !destination) return;
    // Clip the rectangle against both pages at once: the columns and rows kept
    // are those inside the source page and inside the destination page.
    const int left = std::max({0, -int{sourceX}, -int{destinationX}});
    const int top = std::max({0, -int{sourceY}, -int{destinationY}});
    const int right = std::min({int{width}, PageWidth - sourceX, PageWidth - destinationX});
    const int bottom = std::min({int{height}, PageHeight - sourceY, PageHeight - destinationY});
    if (left >= right || top >= bottom) return;

    const int columns = right - left;
    const uint8_t* from = source + (sourceX + left) + PageWidth * (sourceY + top);
    uint8_t* to = destination + (destinationX + left) + PageWidth * (destinationY + top);
    if (opaque) {
        for (int row = top; row < bottom; ++row, from += PageWidth, to += PageWidth)
            std::memmove(to, from, static_cast<size_t>(columns));
    } else {
        for (int row = top; row < bottom; ++row, from += PageWidth, to += PageWidth)
            for (int column = 0; column < columns; ++column)
                if (uint8_t colour = from[column]) to[column] = colour;
    }
}

void PutPixel(int16_t page, int16_t x, int16_t y, uint8_t colour) {
    uint8_t* memory = Page(page);
    if (memory && x >= 0 && x < PageWidth && y >= 0 && y < PageHeight)
        memory[x + PageWidth * y] = colour;
}

uint8_t GetPixel(int16_t page, int16_t x, int16_t y) {
    const uint8_t* memory = Page(page);
    if (memory && x >= 0 && x < PageWidth && y >= 0 && y < PageHeight)
        return memory[x + PageWidth * y];
    return 0;
}
