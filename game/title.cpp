// The title picture and the flames that burn in its seven windows until the
// player clicks the left button.
#include "game/title.h"

#include "display/pages.h"
#include "display/pcx.h"
#include "game/state.h"
#include "platform/platform.h"

namespace {

struct FlameWindow {
    int16_t left, right, top, bottom;
};

// Columns left and right and row bottom + 1 are read as neighbours, never written.
constexpr FlameWindow flameWindows[7] = {
    {9, 45, 50, 92},    {69, 98, 50, 92},   {119, 137, 50, 92}, {140, 158, 50, 92},
    {179, 208, 50, 92}, {228, 244, 50, 92}, {277, 310, 50, 92},
};

// Every pixel is read as a signed byte when the neighbours are summed.
inline int SignedPixel(uint8_t value) {
    return int8_t(value);
}

}  // namespace

void FlameRect(int16_t left, int16_t right, int16_t top, int16_t bottom) {
    uint8_t* screen = PageMemory(PageScreen);
    // The rule runs in place from the top row down: a pixel already done in this
    // pass shows its new value to the ones after it, and each new value is also
    // written one row higher, so the flames rise by one row per pass.
    for (int r = top + 1; r <= bottom; ++r) {
        for (int x = left + 1; x <= right - 1; ++x) {
            uint8_t* pixel = screen + x + PageWidth * r;
            int sum = SignedPixel(pixel[-PageWidth]) + SignedPixel(pixel[PageWidth]) +
                      SignedPixel(pixel[-1]) + SignedPixel(pixel[1]);
            uint8_t value = *pixel;
            // The sum is compared as an unsigned 16-bit number, so a negative
            // sum (bright neighbours) always counts as the greater.
            uint8_t next;
            if (uint16_t(sum) > 4 * value) {
                next = uint8_t(value + 1);  // 255 wraps to 0: a bright pixel can go dark
            } else {
                next = value >= 2 ? uint8_t(value - 2) : value;
            }
            *pixel = next;
            pixel[-PageWidth] = next;
        }
    }
    for (int x = left + 1; x <= right - 1; ++x) {
        screen[x + PageWidth * bottom] = FlameHeat(left, int16_t(right - 1), int16_t(x));
    }
}

uint8_t FlameHeat(int16_t left, int16_t last, int16_t x) {
    int width = last - left;
    int middle = left + width / 2;
    // The distance is taken as a signed byte before its absolute value: it
    // matters only for windows wider than the title's.
    int distance = int8_t(uint8_t(middle - x));
    if (distance < 0) distance = -distance;
    int falloff = width != 0 ? 150 * distance / width : 0;
    int spark = RandomBelow(5);  // one draw per column, in column order
    return uint8_t(80 + spark - falloff);
}

void TitleScreen() {
    LoadPcx("tamizo.pcx", PageScreen, 0, 255);
    do {
        for (const FlameWindow& w : flameWindows) FlameRect(w.left, w.right, w.top, w.bottom);
        // Paced, so the flames burn at the same speed on every machine.
        PaceFrame();
    } while (MouseButtons() != ButtonsLeft);
    WaitWhileButtons(ButtonsLeft);
    ClearPage(PageScreen);
}
