// The screen: page 0 drawn on the page's canvas through the colour registers.
// The canvas holds the 320x200 picture; the page scales it (nearest pixel).
// Only the rows that changed since the last picture are converted and sent:
// during play that is the band of the paddle and the balls, not the screen.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/pc/pc.h"
#include "platform/web/machine.h"

namespace {

// The canvas's bytes are red, green, blue, alpha in memory order.
uint32_t CanvasColour(uint8_t red, uint8_t green, uint8_t blue) {
    auto expand = [](uint8_t value) { return static_cast<uint32_t>((value << 2) | (value >> 4)); };
    return 0xFF000000u | (expand(blue) << 16) | (expand(green) << 8) | expand(red);
}

// What the canvas shows, pixel for pixel: the page draws its changed rows
// straight from here at the display's next refresh.
std::array<uint32_t, 64000> picture;

EM_JS(void, WebShowRows, (const uint32_t* pixels, int top, int rows),
      { Module.zelvanorShow(HEAPU8, pixels, top, rows); });

EM_JS(void, WebShowText, (int graphics), { Module.zelvanorGraphics(!!graphics); });

// The rows from `top` to `bottom` (included) that must be sent again.
struct Rows {
    int top = 200;
    int bottom = -1;
    void Add(int from, int to) {
        top = std::min(top, std::max(from, 0));
        bottom = std::max(bottom, std::min(to, 199));
    }
};

Rows ChangedRows(const Pc& pc, int pointerColumn, int pointerRow) {
    Rows rows;
    if (pc.screenStale || pc.dac != pc.shownDac) {
        rows.Add(0, 199);
        return rows;
    }
    auto rowChanged = [&](int row) {
        return std::memcmp(&pc.screen[row * 320], &pc.shownScreen[row * 320], 320) != 0;
    };
    for (int row = 0; row < 200; ++row)
        if (rowChanged(row)) {
            rows.Add(row, row);
            break;
        }
    for (int row = 199; row > rows.top; --row)
        if (rowChanged(row)) {
            rows.Add(row, row);
            break;
        }
    // A moved arrow: where it was (now uncovered) and where it is. One that
    // stayed is drawn again over whatever rows changed under it.
    int pointer = pointerColumn >= 0 ? pointerColumn + 320 * pointerRow : -1;
    if (pointer != pc.shownPointer) {
        if (pc.shownPointer >= 0)
            rows.Add(pc.shownPointer / 320, pc.shownPointer / 320 + PointerArrowRows - 1);
        if (pointer >= 0) rows.Add(pointerRow, pointerRow + PointerArrowRows - 1);
    }
    return rows;
}

}  // namespace

void ShowCanvas(bool graphics) {
    WebShowText(graphics ? 1 : 0);
}

void DrawCanvas(const Pc& pc, int pointerColumn, int pointerRow) {
    Rows rows = ChangedRows(pc, pointerColumn, pointerRow);
    if (rows.bottom < rows.top) return;
    uint32_t lookup[256];
    for (int i = 0; i < 256; ++i)
        lookup[i] = CanvasColour(pc.dac[3 * i], pc.dac[3 * i + 1], pc.dac[3 * i + 2]);
    for (int i = rows.top * 320; i < (rows.bottom + 1) * 320; ++i)
        picture[i] = lookup[pc.screen[i]];
    if (pointerColumn >= 0) DrawPointerArrow(picture.data(), 320, pointerColumn, pointerRow);
    WebShowRows(picture.data(), rows.top, rows.bottom - rows.top + 1);
}
