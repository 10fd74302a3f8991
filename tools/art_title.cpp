// The title picture "tamizo.pcx": the name ZELVANOR in gold under a furnace
// wall with seven windows in which the game's flames burn.
#include <cmath>

#include "tools/art.h"

namespace {

// The seven flame rectangles of the title: left, right, top, bottom; the
// columns between left and right and the rows top to bottom burn.
constexpr int flameRects[7][4] = {{9, 45, 50, 92},    {69, 98, 50, 92},   {119, 137, 50, 92},
                                  {140, 158, 50, 92}, {179, 208, 50, 92}, {228, 244, 50, 92},
                                  {277, 310, 50, 92}};

constexpr int Sky = 96, Brick = 128, GoldRamp = 160, Iron = 192, Light = 224, Ember = 240;

void SetTitlePalette(Picture& title) {
    // 0 to 84: the fire, black through red, orange and yellow to near white;
    // the flames' values are these palette entries.
    SetRamp(title, 0, 21, {0, 0, 0}, {124, 8, 0});
    SetRamp(title, 20, 26, {124, 8, 0}, {226, 46, 0});
    SetRamp(title, 45, 21, {226, 46, 0}, {255, 156, 24});
    SetRamp(title, 65, 14, {255, 156, 24}, {255, 232, 84});
    SetRamp(title, 78, 7, {255, 232, 84}, {255, 255, 226});
    // A flame that climbs a little past 84 stays white hot, then cools.
    SetRamp(title, 85, 11, {255, 250, 214}, {255, 206, 120});
    SetRamp(title, Sky, 32, {4, 4, 18}, {64, 22, 76});
    SetRamp(title, Brick, 32, {18, 8, 6}, {126, 60, 40});
    SetRamp(title, GoldRamp, 32, {70, 34, 0}, {255, 244, 170});
    SetRamp(title, Iron, 32, {14, 14, 20}, {176, 178, 190});
    SetRamp(title, Light, 16, {90, 90, 110}, {255, 255, 255});
    // Values that wrap past 255 come back through dark embers to black.
    SetRamp(title, Ember, 15, {96, 14, 0}, {16, 0, 0});
    title.SetColour(255, 0, 0, 0);
}

void Frame(Picture& title, int left, int top, int right, int bottom) {
    // Iron frame outside the burning area; the rectangle's border columns and the
    // row under it are read by the flames, so they stay colour 0.
    for (int y = top - 4; y <= bottom + 5; ++y)
        for (int x = left - 4; x <= right + 4; ++x) {
            const int edge = std::min(std::min(x - (left - 4), (right + 4) - x),
                                      std::min(y - (top - 4), (bottom + 5) - y));
            const bool lit = x - (left - 4) < 1 || y - (top - 4) < 1;
            title.At(x, y) = static_cast<uint8_t>(Iron + (lit ? 26 : 8 + 5 * edge));
        }
    for (int x : {left - 2, right + 2})
        for (int y : {top - 2, bottom + 3}) {
            title.At(x, y) = Iron + 30;
            title.Put(x + 1, y + 1, Iron + 2);
        }
}

}  // namespace

void MakeTitle(Picture& title) {
    title = Picture();
    SetTitlePalette(title);
    Rng rng(4242);
    // Night sky, dithered.
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x) {
            const double t = std::abs(y - 110) / 110.0;
            const int shade = static_cast<int>((1.0 - t) * 26 + rng.Below(3));
            title.At(x, y) = static_cast<uint8_t>(Sky + std::min(shade, 31));
        }
    for (int i = 0; i < 90; ++i)
        title.At(rng.Below(320), rng.Below(36)) = Light + 4 + rng.Below(12);
    // The furnace wall: bricks of 16x8 with mortar.
    for (int y = 36; y < 108; ++y)
        for (int x = 0; x < PictureWidth; ++x) {
            const int row = (y - 36) / 8;
            const int bx = (x + (row % 2) * 8) % 16, by = (y - 36) % 8;
            int shade = 10 + static_cast<int>(ValueNoise(x, y, 9, 7) * 12) + rng.Below(3);
            if (bx == 0 || by == 0) shade = 3;
            if (by == 1 && bx != 0) shade += 4;
            title.At(x, y) = static_cast<uint8_t>(Brick + std::min(shade, 31));
        }
    for (auto& r : flameRects) Frame(title, r[0], r[2], r[1], r[3]);
    // Inside the frames, and on the border columns and the row under each
    // rectangle that the flames read, colour 0: a neighbour of 128 or more
    // would count as negative heat and make the flames run away.
    for (auto& r : flameRects) FillRect(title, r[0], r[2], r[1] - r[0] + 1, r[3] - r[2] + 2, 0);
    // Embers at the bottom of each window, before the first flames rise.
    for (auto& r : flameRects)
        for (int x = r[0] + 1; x < r[1]; ++x)
            for (int y = r[3] - 3; y <= r[3]; ++y)
                title.At(x, y) = static_cast<uint8_t>(rng.Below(24));

    // The name, in gold blocks with a shadow and a lit edge.
    const int scale = 6;
    const int nameX = (PictureWidth - TextWidth5("ZELVANOR", scale)) / 2, nameY = 116;
    DrawText5(title, nameX + 3, nameY + 3, "ZELVANOR", Iron + 1, scale);
    for (int i = 0; i < 8; ++i) {
        const uint8_t* rows = Glyph5("ZELVANOR"[i]);
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c) {
                if (!(rows[r] & (1 << (4 - c)))) continue;
                const int x0 = nameX + scale * (6 * i + c), y0 = nameY + scale * r;
                for (int j = 0; j < scale; ++j)
                    for (int k = 0; k < scale; ++k) {
                        int shade = 31 - (scale * r + j) * 22 / (5 * scale);
                        if (j == 0 && (r == 0 || !(rows[r - 1] & (1 << (4 - c))))) shade = 31;
                        if (k == scale - 1 && (c == 4 || !(rows[r] & (1 << (3 - c))))) shade -= 8;
                        title.At(x0 + k, y0 + j) =
                            static_cast<uint8_t>(GoldRamp + std::max(shade, 0));
                    }
            }
    }
    const int subtitleX = (PictureWidth - TextWidth5("CASSE BRIQUES", 2)) / 2;
    DrawText5(title, subtitleX + 1, 161, "CASSE BRIQUES", Sky, 2);
    DrawText5(title, subtitleX, 160, "CASSE BRIQUES", Light + 10, 2);
    const char* prompt = "CLIQUEZ POUR COMMENCER";
    DrawText5(title, (PictureWidth - TextWidth5(prompt)) / 2, 186, prompt, Light + 14);
}
