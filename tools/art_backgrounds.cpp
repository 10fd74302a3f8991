// The level backgrounds "fonds/data.NNN": dark, calm pictures in their
// colours 0 to 215 (the game shows them at palette entries 40 to 255), under
// the bricks, balls and capsules.
#include <cmath>

#include "tools/art.h"

namespace {

// Paints the numbered backgrounds: MakeBackground clears the picture, seeds a generator from the
// number and hands both to one painter. The painter first sets its colours with DarkRamp, then
// works out a shade for each pixel from noise, sines or a repeating pattern; some scatter stars or
// lines on top. Shades are palette indices, not colours. The generator is passed by reference, so
// adding or removing a draw changes the grain and scatter that follow it.
constexpr int Shades = 216;

// Drops the fraction, then limits the shade to 0..215: 230.7 gives 215 and -22 gives 0. Without
// the limit a pixel could land on the black entries from 216 up, or wrap round in its byte.
int Clamp(double v) {
    return std::max(0, std::min(Shades - 1, static_cast<int>(v)));
}

// Every background is one ramp from near black to a dim colour, so whatever a
// pixel holds, the sprites stay brighter than it.
void DarkRamp(Picture& p, Rgb low, Rgb mid, Rgb high) {
    // The two halves meet at `mid`: entries 0 to 107 climb to it and 108 to 215 climb on from it,
    // so brightness rises with the index throughout.
    SetRamp(p, 0, 108, low, mid);
    SetRamp(p, 108, 108, mid, high);
    for (int i = Shades; i < 256; ++i) p.SetColour(i, 0, 0, 0);
}

// Three layers of noise, each with half the cell size of the one before and a seed of its own. The
// weights add up to 1, so the sum stays in 0..1 like ValueNoise itself.
double Fractal(double x, double y, double cell, uint32_t seed) {
    return 0.55 * ValueNoise(x, y, cell, seed) + 0.3 * ValueNoise(x, y, cell / 2, seed + 1) +
           0.15 * ValueNoise(x, y, cell / 4, seed + 2);
}

void Night(Picture& p, Rng& rng) {
    DarkRamp(p, {2, 4, 14}, {12, 22, 58}, {40, 60, 110});
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x)
            p.At(x, y) = Clamp(20 + y * 0.45 + Fractal(x, y, 64, 11) * 30 + rng.Below(4));
    // The sky above reaches at most about 122, so stars from 150 to 215 stand out anywhere on it.
    for (int i = 0; i < 120; ++i) p.At(rng.Below(320), rng.Below(200)) = Clamp(150 + rng.Below(66));
}

void Nebula(Picture& p, Rng& rng) {
    DarkRamp(p, {2, 0, 6}, {34, 10, 46}, {86, 50, 110});
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x) {
            const double n = Fractal(x, y, 80, 21);
            // The power pushes middling noise down and leaves high values bright: 0.5 gives about
            // 43, while 0.9 gives about 158. That makes separate clouds in a dark field.
            p.At(x, y) = Clamp(std::pow(n, 2.2) * 200 + rng.Below(3));
        }
    for (int i = 0; i < 200; ++i) p.At(rng.Below(320), rng.Below(200)) = Clamp(120 + rng.Below(96));
}

void Circuit(Picture& p, Rng& rng) {
    DarkRamp(p, {0, 10, 4}, {10, 42, 22}, {60, 110, 70});
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x)
            p.At(x, y) = Clamp(30 + ValueNoise(x, y, 40, 31) * 20);
    // Traces that run straight and turn at right angles, ending in pads.
    for (int t = 0; t < 70; ++t) {
        // Starts and lengths are multiples of 10, so the traces stay on one grid and can meet or
        // cross cleanly.
        int x = rng.Below(32) * 10, y = rng.Below(20) * 10;
        const int shade = 90 + rng.Below(40);
        for (int step = 0; step < 6; ++step) {
            const int length = (2 + rng.Below(6)) * 10;
            const bool across = rng.Below(2);
            const int dir = rng.Below(2) ? 1 : -1;
            const int nx = across ? x + dir * length : x, ny = across ? y : y + dir * length;
            DrawLine(p, x, y, nx, ny, shade);
            x = nx;
            y = ny;
        }
        // The pad goes on after the last segment, so it covers the line's end. It is 50 shades
        // lighter than its trace, with a dark hole at its centre.
        FillRect(p, x - 1, y - 1, 3, 3, Clamp(shade + 50));
        p.Put(x, y, Clamp(20));
    }
}

void Tiles(Picture& p, Rng& rng) {
    DarkRamp(p, {0, 8, 10}, {12, 40, 46}, {60, 100, 106});
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x) {
            const int tx = x % 40, ty = y % 40;
            double v = 50 + ValueNoise(x, y, 20, 41) * 25 + rng.Below(3);
            // The light edge is tested first and so wins where it meets the dark one, as at (0,
            // 39). Light top and left with dark bottom and right make the tile look raised. The
            // last case draws a diamond outline around the tile's centre.
            if (tx == 0 || ty == 0)
                v = 110;
            else if (tx == 39 || ty == 39)
                v = 10;
            else if (std::abs(tx - 20) + std::abs(ty - 20) == 12)
                v = 80;
            p.At(x, y) = Clamp(v);
        }
}

void Waves(Picture& p, Rng& rng) {
    DarkRamp(p, {0, 4, 16}, {8, 30, 70}, {40, 90, 140});
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x) {
            // The two sines of x shift the phase of the sine of y, which bends level bands into
            // waves. A band repeats about every 39 rows.
            const double w =
                std::sin(y * 0.16 + std::sin(x * 0.035) * 2.2 + std::sin(x * 0.011) * 3);
            p.At(x, y) = Clamp(50 + w * 32 + y * 0.2 + rng.Below(3));
        }
}

void Diamonds(Picture& p, Rng& rng) {
    DarkRamp(p, {8, 2, 2}, {48, 18, 14}, {110, 60, 44});
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x) {
            // Distance from the centre of a 32-pixel cell, counted along both axes, so equal
            // values of d form diamonds. At (16, 0) dx is 0 and dy is 16, which puts the pixel on
            // the light outline; d of 15 is the dark line just inside it.
            const int dx = std::abs((x % 32) - 16), dy = std::abs((y % 32) - 16);
            const int d = dx + dy;
            double v = 40 + ValueNoise(x, y, 30, 61) * 20 + rng.Below(3);
            if (d == 16)
                v = 100;
            else if (d == 15)
                v = 15;
            else if (d < 6)
                v += 25;
            p.At(x, y) = Clamp(v);
        }
}

void Plasma(Picture& p, Rng& rng) {
    DarkRamp(p, {4, 0, 10}, {40, 10, 56}, {90, 40, 120});
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x) {
            const double v =
                std::sin(x * 0.04) + std::sin(y * 0.05) + std::sin((x + y) * 0.03) +
                std::sin(std::sqrt((x - 160.0) * (x - 160.0) + (y - 100.0) * (y - 100.0)) * 0.06);
            // Four sines add up to -4..4, so the shade runs from -22 to 204 and the low end relies
            // on Clamp.
            p.At(x, y) = Clamp(90 + v * 28 + rng.Below(3));
        }
}

void Marble(Picture& p, Rng& rng) {
    DarkRamp(p, {4, 4, 6}, {36, 36, 42}, {96, 96, 108});
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x) {
            const double turbulence = Fractal(x, y, 70, 81) * 9;
            // The vein is brightest where the sine crosses zero. The turbulence moves that
            // crossing by up to 9 radians, which turns straight stripes into wandering ones.
            const double vein = std::abs(std::sin(x * 0.02 + y * 0.03 + turbulence));
            p.At(x, y) =
                Clamp(30 + (1 - vein) * (1 - vein) * 120 * (vein < 0.25 ? 1 : 0.4) + rng.Below(4));
        }
}

void Horizon(Picture& p, Rng& rng) {
    DarkRamp(p, {4, 0, 12}, {50, 10, 60}, {120, 40, 120});
    const int horizon = 70;
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x) {
            double v;
            if (y < horizon) {
                v = 10 + y * 0.9 + rng.Below(3);
            } else {
                // The added 4 keeps the divisions below away from zero: depth is 4 on the horizon
                // row and grows by one for each row down.
                const double depth = (y - horizon + 4.0);
                const double gx = (x - 160.0) / depth * 30.0;
                const double gz = 900.0 / depth;
                // A pixel is on a line when its floor position is close to a multiple of 24 across
                // or 6 in depth. Row 141 has depth 75 and gz 12, so a line runs right across it.
                // Dividing by depth draws the lines together towards the horizon.
                const bool line = std::abs(gx - std::round(gx / 24) * 24) < 1.2 ||
                                  std::abs(gz - std::round(gz / 6) * 6) < 0.35;
                v = 20 + (line ? 70 + depth * 0.4 : 0) + rng.Below(3);
            }
            p.At(x, y) = Clamp(v);
        }
    // Stars fall in rows 0 to 59 only, clear of the horizon at row 70.
    for (int i = 0; i < 60; ++i)
        p.At(rng.Below(320), rng.Below(horizon - 10)) = Clamp(140 + rng.Below(60));
}

void Wood(Picture& p, Rng& rng) {
    DarkRamp(p, {10, 5, 2}, {50, 28, 14}, {110, 70, 40});
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x) {
            const int plank = x / 40;
            // The plank number shifts the rows and changes the noise seed, so the grain breaks off
            // at each joint instead of running across the planks.
            const double grain =
                std::sin((y + plank * 37) * 0.12 + Fractal(x, y + plank * 50, 40, 91 + plank) * 8);
            double v = 50 + grain * 16 + plank % 2 * 10 + rng.Below(3);
            // The joint columns replace the grain after it is computed: a dark gap, then a light
            // edge beside it.
            if (x % 40 == 0) v = 8;
            if (x % 40 == 1) v = 90;
            p.At(x, y) = Clamp(v);
        }
}

}  // namespace

void MakeBackground(int number, Picture& background) {
    background = Picture();
    Rng rng(500u + static_cast<uint32_t>(number));
    switch (number) {
        case 1:
            Night(background, rng);
            break;
        case 2:
            Circuit(background, rng);
            break;
        case 3:
            Waves(background, rng);
            break;
        case 4:
            Tiles(background, rng);
            break;
        case 5:
            Nebula(background, rng);
            break;
        case 6:
            Diamonds(background, rng);
            break;
        case 7:
            Marble(background, rng);
            break;
        case 8:
            Plasma(background, rng);
            break;
        case 9:
            Horizon(background, rng);
            break;
        // Number 10 lands here, as does any number outside 1 to 9.
        default:
            Wood(background, rng);
            break;
    }
}
