// The screen: page 0 drawn on the page's canvas through the colour table.
// The canvas holds the 320x200 picture; the page scales it (nearest pixel).
#include <emscripten.h>

#include "platform/platform.h"
#include "platform/web/machine.h"

namespace {

// The canvas's bytes are red, green, blue, alpha in memory order.
uint32_t CanvasColour(uint8_t red, uint8_t green, uint8_t blue) {
    auto expand = [](uint8_t value) { return static_cast<uint32_t>((value << 2) | (value >> 4)); };
    return 0xFF000000u | (expand(blue) << 16) | (expand(green) << 8) | expand(red);
}

// The sixteen text colours and a grey ramp, as the VGA BIOS loads them; the rest black.
void LoadStartColours() {
    static constexpr uint8_t text[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                            {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                            {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                            {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    static constexpr uint8_t grey[16] = {0,  5,  8,  11, 14, 17, 20, 24,
                                         28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 256; ++i) {
        uint8_t r = 0, g = 0, b = 0;
        if (i < 16) {
            r = text[i][0], g = text[i][1], b = text[i][2];
        } else if (i < 32) {
            r = g = b = grey[i - 16];
        }
        SetDacEntry(static_cast<uint8_t>(i), r, g, b);
    }
}

EM_JS(void, WebShowPicture, (const uint32_t* pixels),
      { Module.zelvanorShow(HEAPU8.subarray(pixels, pixels + 320 * 200 * 4)); });

EM_JS(void, WebShowText, (int graphics), { Module.zelvanorGraphics(!!graphics); });

}  // namespace

uint8_t* ScreenMemory() {
    return TheMachine().screen.data();
}

void SetGraphicsMode() {
    WebMachine& m = TheMachine();
    LoadStartColours();
    m.graphics = true;
    m.canvasStale = true;
    WebShowText(1);
    PresentNow();
}

void SetTextMode() {
    WebMachine& m = TheMachine();
    m.graphics = false;
    m.framePaced = false;
    WebShowText(0);
}

void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    WebMachine& m = TheMachine();
    red &= 63, green &= 63, blue &= 63;
    m.dac[3 * index] = red;
    m.dac[3 * index + 1] = green;
    m.dac[3 * index + 2] = blue;
    m.lookup[index] = CanvasColour(red, green, blue);
}

void GetDacEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
    WebMachine& m = TheMachine();
    red = m.dac[3 * index];
    green = m.dac[3 * index + 1];
    blue = m.dac[3 * index + 2];
}

void PresentNow() {
    WebMachine& m = TheMachine();
    m.lastPresent = NowMs();
    if (!m.graphics) return;
    int pointer = m.pointerShows > 0 ? PointerX(m.pointer) / 2 + 320 * PointerY(m.pointer) : -1;
    bool same = !m.canvasStale && pointer == m.shownPointer && m.lookup == m.shownLookup &&
                m.screen == m.shownScreen;
    if (same) return;
    for (int i = 0; i < 64000; ++i) m.picture[i] = m.lookup[m.screen[i]];
    if (pointer >= 0) DrawPointerArrow(m.picture.data(), 320, pointer % 320, pointer / 320);
    WebShowPicture(m.picture.data());
    m.shownScreen = m.screen;
    m.shownLookup = m.lookup;
    m.shownPointer = pointer;
    m.canvasStale = false;
}

void PresentIfDue(double periodMs) {
    if (NowMs() - TheMachine().lastPresent >= periodMs) PresentNow();
}
