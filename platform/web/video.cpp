// The screen: page 0 drawn on the page's canvas through the colour registers.
// The canvas holds the 320x200 picture; the page scales it (nearest pixel).
#include <emscripten.h>

#include <array>

#include "platform/pc/pc.h"
#include "platform/web/machine.h"

namespace {

// The canvas's bytes are red, green, blue, alpha in memory order.
uint32_t CanvasColour(uint8_t red, uint8_t green, uint8_t blue) {
    auto expand = [](uint8_t value) { return static_cast<uint32_t>((value << 2) | (value >> 4)); };
    return 0xFF000000u | (expand(blue) << 16) | (expand(green) << 8) | expand(red);
}

std::array<uint32_t, 64000> picture;

EM_JS(void, WebShowPicture, (const uint32_t* pixels),
      { Module.zelvanorShow(HEAPU8.subarray(pixels, pixels + 320 * 200 * 4)); });

EM_JS(void, WebShowText, (int graphics), { Module.zelvanorGraphics(!!graphics); });

}  // namespace

void ShowCanvas(bool graphics) {
    WebShowText(graphics ? 1 : 0);
}

void DrawCanvas(const Pc& pc, int pointerColumn, int pointerRow) {
    uint32_t lookup[256];
    for (int i = 0; i < 256; ++i)
        lookup[i] = CanvasColour(pc.dac[3 * i], pc.dac[3 * i + 1], pc.dac[3 * i + 2]);
    for (int i = 0; i < 64000; ++i) picture[i] = lookup[pc.screen[i]];
    if (pointerColumn >= 0) DrawPointerArrow(picture.data(), 320, pointerColumn, pointerRow);
    WebShowPicture(picture.data());
}
