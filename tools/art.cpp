// The drawing tools of the artwork generator.
#include "tools/art.h"

#include <cmath>
#include <cstdlib>

// Draws into a Picture through its SetColour and Put: colour ramps, filled shapes, lines, text in
// two sizes and a repeatable noise. The larger text goes from a character to a row of bits in a
// table built once from readable '#' patterns, and each set bit becomes a filled square, so it can
// be scaled; the small text is read straight from its patterns and has one size. The noise stands
// apart: it touches no picture and gives a number for a position and a seed. The tables are
// constant once built, so no call depends on an earlier one.
void SetRamp(Picture& picture, int first, int count, Rgb from, Rgb to) {
    for (int i = 0; i < count; ++i) {
        // Dividing by count - 1 makes both ends exact: with 5 entries t is 0, 0.25, 0.5, 0.75, 1.
        // A single entry would divide by zero, so it takes `from`.
        const double t = count > 1 ? static_cast<double>(i) / (count - 1) : 0.0;
        picture.SetColour(first + i,
                          static_cast<int>(std::lround(from.red + (to.red - from.red) * t)),
                          static_cast<int>(std::lround(from.green + (to.green - from.green) * t)),
                          static_cast<int>(std::lround(from.blue + (to.blue - from.blue) * t)));
    }
}

void FillRect(Picture& picture, int x, int y, int width, int height, uint8_t colour) {
    for (int j = y; j < y + height; ++j)
        for (int i = x; i < x + width; ++i) picture.Put(i, j, colour);
}

// A pixel belongs to the circle when its centre, half a pixel in from its corner, lies within the
// radius. Centre (8, 8) with radius 2 fills columns and rows 6 to 9 except the four corners, whose
// centres are at squared distance 4.5, over 4.
void FillCircle(Picture& picture, double cx, double cy, double radius, uint8_t colour) {
    // The extra pixel on each side makes up for the casts, which cut towards zero; the distance
    // test rejects the surplus.
    for (int y = static_cast<int>(cy - radius) - 1; y <= static_cast<int>(cy + radius) + 1; ++y)
        for (int x = static_cast<int>(cx - radius) - 1; x <= static_cast<int>(cx + radius) + 1;
             ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (dx * dx + dy * dy <= radius * radius) picture.Put(x, y, colour);
        }
}

// Bresenham's line in whole numbers, both ends included, for any direction. dy is kept negative so
// that one error term serves both axes. From (0, 0) to (3, 1) the error starts at 2 and the pixels
// are (0, 0), (1, 0), (2, 1), (3, 1).
void DrawLine(Picture& picture, int x0, int y0, int x1, int y1, uint8_t colour) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        picture.Put(x0, y0, colour);
        if (x0 == x1 && y0 == y1) break;
        // Taken once, before either step: both tests must see the same error, and both may pass,
        // which gives a diagonal move.
        const int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

namespace {

// The game's font, five rows of five columns a character.
constexpr std::string_view glyphCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,!?:/()";
// One entry per character, in the order of glyphCharacters. The five strings of an entry join into
// one of 25 characters, so only the comma ends a glyph; a lost comma would merge two and shift all
// that follow.
constexpr const char* glyphRows[44] = {
    "#####"
    "#...#"
    "#####"
    "#...#"
    "#...#",
    "####."
    "#...#"
    "#####"
    "#...#"
    "####.",
    ".###."
    "#...#"
    "#...."
    "#...#"
    ".###.",
    "####."
    "#...#"
    "#...#"
    "#...#"
    "####.",
    "#####"
    "#...."
    "###.."
    "#...."
    "#####",
    "#####"
    "#...."
    "###.."
    "#...."
    "#....",
    ".####"
    "#...."
    "#..##"
    "#...#"
    ".###.",
    "#...#"
    "#...#"
    "#####"
    "#...#"
    "#...#",
    ".###."
    "..#.."
    "..#.."
    "..#.."
    ".###.",
    "#####"
    "..#.."
    "..#.."
    "..#.."
    "###..",
    "#..##"
    "#.#.."
    "##..."
    "#.#.."
    "#..##",
    "#...."
    "#...."
    "#...."
    "#...."
    "#####",
    "#...#"
    "##.##"
    "#.#.#"
    "#...#"
    "#...#",
    "#...#"
    "##..#"
    "#.#.#"
    "#..##"
    "#...#",
    ".###."
    "#...#"
    "#...#"
    "#...#"
    ".###.",
    "####."
    "#...#"
    "####."
    "#...."
    "#....",
    ".###."
    "#...#"
    "#...#"
    ".###."
    "....#",
    "####."
    "#...#"
    "####."
    "#..#."
    "#...#",
    ".####"
    "#...."
    ".###."
    "....#"
    "####.",
    "#####"
    "..#.."
    "..#.."
    "..#.."
    "..#..",
    "#...#"
    "#...#"
    "#...#"
    "#...#"
    ".###.",
    "#...#"
    "#...#"
    "#...#"
    ".#.#."
    "..#..",
    "#...#"
    "#...#"
    "#...#"
    "#.#.#"
    ".#.#.",
    "#...#"
    ".#.#."
    "..#.."
    ".#.#."
    "#...#",
    "#...#"
    "#...#"
    ".###."
    "..#.."
    "..#..",
    "#####"
    "...#."
    "..#.."
    ".#..."
    "#####",
    ".###."
    "##..#"
    "#.#.#"
    "#..##"
    ".###.",
    "..#.."
    ".##.."
    "..#.."
    "..#.."
    ".###.",
    ".###."
    "#...#"
    "..##."
    ".#..."
    "#####",
    "#####"
    "...#."
    "..##."
    "#...#"
    ".###.",
    "...#."
    "..##."
    ".#.#."
    "#####"
    "...#.",
    "#####"
    "#...."
    "####."
    "....#"
    "####.",
    ".####"
    "#...."
    "####."
    "#...#"
    ".###.",
    "#####"
    "...#."
    ".###."
    ".#..."
    "#....",
    ".###."
    "#...#"
    ".###."
    "#...#"
    ".###.",
    ".###."
    "#...#"
    ".####"
    "....#"
    "####.",
    "....."
    "....."
    "....."
    "....."
    ".#...",
    "....."
    "....."
    "....."
    "..#.."
    ".#...",
    "..#.."
    "..#.."
    "..#.."
    "....."
    "..#..",
    ".###."
    "#...#"
    "..##."
    "....."
    "..#..",
    "....."
    "..#.."
    "....."
    "....."
    "..#..",
    "....#"
    "...#."
    "..#.."
    ".#..."
    "#....",
    "..#.."
    ".#..."
    ".#..."
    ".#..."
    "..#..",
    "..#.."
    "...#."
    "...#."
    "...#."
    "..#..",
};

// Packs each pattern row into the low five bits of a byte, leftmost column in bit 4: "#..##"
// becomes 16 + 2 + 1 = 19. Glyph g is stored at g + 1, and entry 0 stays blank for characters the
// font lacks.
struct GlyphTable {
    uint8_t rows[45][5] = {};
    GlyphTable() {
        for (int g = 0; g < 44; ++g)
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < 5; ++c)
                    if (glyphRows[g][5 * r + c] == '#') rows[g + 1][r] |= 1 << (4 - c);
    }
};

const GlyphTable glyphs;

// 3x5 characters: digits, and the few letters the capsules carry.
constexpr std::string_view smallCharacters = "0123456789CFLPSB+-";
// Fifteen characters an entry, three to a row, in the order of smallCharacters; the two must
// change together.
constexpr const char* smallRows[18] = {
    "###"
    "#.#"
    "#.#"
    "#.#"
    "###",
    ".#."
    "##."
    ".#."
    ".#."
    "###",
    "###"
    "..#"
    "###"
    "#.."
    "###",
    "###"
    "..#"
    ".##"
    "..#"
    "###",
    "#.#"
    "#.#"
    "###"
    "..#"
    "..#",
    "###"
    "#.."
    "###"
    "..#"
    "###",
    "###"
    "#.."
    "###"
    "#.#"
    "###",
    "###"
    "..#"
    ".#."
    ".#."
    ".#.",
    "###"
    "#.#"
    "###"
    "#.#"
    "###",
    "###"
    "#.#"
    "###"
    "..#"
    "###",
    ".##"
    "#.."
    "#.."
    "#.."
    ".##",
    "###"
    "#.."
    "##."
    "#.."
    "#..",
    "#.."
    "#.."
    "#.."
    "#.."
    "###",
    "##."
    "#.#"
    "##."
    "#.."
    "#..",
    ".##"
    "#.."
    ".#."
    "..#"
    "##.",
    "##."
    "#.#"
    "##."
    "#.#"
    "##.",
    "..."
    ".#."
    "###"
    ".#."
    "...",
    "..."
    "..."
    "###"
    "..."
    "...",
};

}  // namespace

// Returns five row bytes inside the shared table, so the caller must not free them. A space or a
// lowercase letter is not in the font and gets the blank entry, never null.
const uint8_t* Glyph5(char c) {
    const size_t at = glyphCharacters.find(c);
    return glyphs.rows[at == std::string_view::npos ? 0 : at + 1];
}

// Characters start 6 * scale pixels apart, five columns and a gap; an unknown one still takes its
// place, as a blank.
void DrawText5(Picture& picture, int x, int y, std::string_view text, uint8_t colour, int scale) {
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t* rows = Glyph5(text[i]);
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c)
                if (rows[r] & (1 << (4 - c)))
                    FillRect(picture, x + scale * (6 * static_cast<int>(i) + c), y + scale * r,
                             scale, scale, colour);
    }
}

// The last character's gap is not counted: three characters at scale 2 measure 2 * (18 - 1) = 34.
// Empty text needs its own case, or it would give -scale.
int TextWidth5(std::string_view text, int scale) {
    return text.empty() ? 0 : scale * (6 * static_cast<int>(text.size()) - 1);
}

void DrawText3(Picture& picture, int x, int y, std::string_view text, uint8_t colour) {
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t at = smallCharacters.find(text[i]);
        // Leaves a blank, since the position comes from i and not from the characters drawn.
        if (at == std::string_view::npos) continue;
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 3; ++c)
                if (smallRows[at][3 * r + c] == '#')
                    picture.Put(x + 4 * static_cast<int>(i) + c, y + r, colour);
    }
}

namespace {

// Hashes a grid point to a value from 0 to 1, the same at each call for the same point and seed.
// The arithmetic is unsigned so that overflow and negative coordinates wrap in a defined way.
double Lattice(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFF) / 65535.0;
}

}  // namespace

// Blends the values of the four grid points around the position, which lie `cell` apart; `cell`
// must not be zero. The result stays between 0 and 1.
double ValueNoise(double x, double y, double cell, uint32_t seed) {
    const double fx = x / cell, fy = y / cell;
    // floor, not a plain cast: at -0.5 the cell is -1 and the fraction 0.5, so the noise runs on
    // smoothly across zero.
    const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    double tx = fx - ix, ty = fy - iy;
    // Smoothstep flattens the slope at grid points, hiding creases between cells: 0.25 becomes
    // 0.15625, while 0 and 1 stay put.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const double a = Lattice(ix, iy, seed), b = Lattice(ix + 1, iy, seed);
    const double c = Lattice(ix, iy + 1, seed), d = Lattice(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}
