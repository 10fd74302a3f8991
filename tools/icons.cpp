// The desktop icons: a corner of a level drawn at 64x64 from the sprite
// sheet's own bricks, ball and paddle (the editor's with its pointer instead
// of the ball and paddle), then scaled to each size of the icon theme.
#include "tools/icons.h"

#include <algorithm>
#include <array>

#include "platform/files/png.h"
#include "tools/art.h"
#include "tools/picture.h"

namespace {

constexpr int Base = 64;

struct Canvas {
    std::array<uint8_t, Base * Base * 4> rgba{};
    void Put(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        if (x < 0 || y < 0 || x >= Base || y >= Base) return;
        uint8_t* p = &rgba[4 * (x + Base * y)];
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    }
    // A rectangle of the sheet, colour 0 left as it is (transparent).
    void Sprite(const Picture& sheet, int sx, int sy, int w, int h, int dx, int dy) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (uint8_t c = sheet.At(sx + x, sy + y))
                    Put(dx + x, dy + y, sheet.palette[3 * c], sheet.palette[3 * c + 1],
                        sheet.palette[3 * c + 2]);
    }
    void Brick(const Picture& sheet, int kind, int dx, int dy) {
        Sprite(sheet, (kind - 1) % 16 * 20, (kind - 1) / 16 * 10, 20, 10, dx, dy);
    }
};

// The dark ground of a level, a tile with rounded corners and a thin rim.
void Ground(Canvas& canvas) {
    for (int y = 0; y < Base; ++y)
        for (int x = 0; x < Base; ++x) {
            const int cx = std::min(x, Base - 1 - x), cy = std::min(y, Base - 1 - y);
            const int r = 7;
            if (cx < r && cy < r) {
                const int dx = r - cx, dy = r - cy;
                if (dx * dx + dy * dy > r * r) continue;
            }
            const bool rim =
                cx == 0 || cy == 0 ||
                (cx < r && cy < r && (r - cx) * (r - cx) + (r - cy) * (r - cy) > (r - 1) * (r - 1));
            const uint8_t shade = static_cast<uint8_t>(18 + y / 6);
            if (rim)
                canvas.Put(x, y, 72, 134, 244);
            else
                canvas.Put(x, y, shade, shade, static_cast<uint8_t>(shade + 14));
        }
}

// The editor's arrow, tip at (x, y): white with a black outline.
void Arrow(Canvas& canvas, int x, int y) {
    static const char* rows[] = {
        "#.........", "##........", "#o#.......", "#oo#......", "#ooo#.....",
        "#oooo#....", "#ooooo#...", "#oooooo#..", "#ooooooo#.", "#oooo#####",
        "#oo#o#....", "#o#.#o#...", "##..#o#...", "#....#o#..", ".....###..",
    };
    int j = 0;
    for (const char* row : rows) {
        for (int i = 0; row[i]; ++i) {
            if (row[i] == '#') canvas.Put(x + i, y + j, 0, 0, 0);
            if (row[i] == 'o') canvas.Put(x + i, y + j, 255, 255, 255);
        }
        ++j;
    }
}

Canvas Draw(IconKind kind) {
    Picture sheet;
    MakeSpriteSheet(sheet);
    Canvas canvas;
    Ground(canvas);
    // Three rows of three bricks, as a level's top rows: plain bricks, gems, a bonus.
    const int rows[3][3] = {{3, 12, 1}, {2, 19, 14}, {15, 5, 13}};
    const int brickRows = kind == IconGame ? 3 : 4;
    for (int r = 0; r < brickRows; ++r)
        for (int c = 0; c < 3; ++c) {
            if (kind == IconEditor && r == 3 && c == 2) continue;  // the cell still to paint
            canvas.Brick(sheet, rows[r % 3][(c + r / 3) % 3], 2 + 20 * c, 6 + 10 * r);
        }
    if (kind == IconGame) {
        canvas.Sprite(sheet, 12, 160, 9, 9, 38, 40);  // the big ball on its way up
        canvas.Sprite(sheet, 0, 171, 1, 5, 16, 54);   // the paddle: its ends and bar
        canvas.Sprite(sheet, 1, 171, 22, 5, 17, 54);
        canvas.Sprite(sheet, 319, 171, 1, 5, 39, 54);
    } else {
        Arrow(canvas, 46, 42);
    }
    return canvas;
}

}  // namespace

std::vector<uint8_t> MakeIcon(IconKind kind, int size) {
    const Canvas canvas = Draw(kind);
    std::vector<uint8_t> out(static_cast<size_t>(size) * size * 4, 0);
    // Each output pixel averages the 64x64 pixels it covers (8x8 samples,
    // weighted by alpha so the transparent corners do not darken the rim).
    // Above 64 the samples all fall in one pixel: a sharp, blocky enlargement.
    constexpr int Samples = 8;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double sum[4] = {};
            for (int j = 0; j < Samples; ++j)
                for (int i = 0; i < Samples; ++i) {
                    const int sx = (x * Samples + i) * Base / (size * Samples);
                    const int sy = (y * Samples + j) * Base / (size * Samples);
                    const uint8_t* p = &canvas.rgba[4 * (sx + Base * sy)];
                    const double a = p[3] / 255.0;
                    for (int k = 0; k < 3; ++k) sum[k] += p[k] * a;
                    sum[3] += a;
                }
            uint8_t* q = &out[4 * (static_cast<size_t>(x) + static_cast<size_t>(size) * y)];
            for (int k = 0; k < 3; ++k)
                q[k] = sum[3] > 0
                           ? static_cast<uint8_t>(std::clamp(sum[k] / sum[3] + 0.5, 0.0, 255.0))
                           : 0;
            q[3] = static_cast<uint8_t>(sum[3] * 255 / (Samples * Samples) + 0.5);
        }
    return out;
}

std::vector<uint8_t> EncodePngRgba(int width, int height, const std::vector<uint8_t>& rgba) {
    return EncodePngPixels(width, height, 4, rgba.data());
}
