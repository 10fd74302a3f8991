// The intro film "film/film.001" to "film.013": a ball flies out of the night,
// smashes a brick wall and the name ZELVANOR shines through the hole.
#include <cmath>

#include "tools/art.h"

namespace {

// Builds each film frame from its number alone: palette, starry sky and name first, then the wall
// over the name, and last the ball or the sparks. No state passes between frames, so they can be
// made in any order. Motion is continuous because the generators are seeded anew with fixed values
// and draw in the same order each time, which gives every brick, spark and star the same random
// values in every frame. The flash and the glow change only the palette, not the pixels.
constexpr int Space = 1, WallRamps = 64, GoldRamp = 128, Silver = 192, Spark = 224;
constexpr int WallX = 60, WallY = 60, WallColumns = 10, WallRows = 6;
// The centre of the wall, which covers columns 60 to 259 and rows 60 to 119.
constexpr double ImpactX = 160, ImpactY = 90;

Rgb Scale(Rgb c, double f, double toWhite) {
    auto mix = [&](int v) {
        return static_cast<int>(std::lround(std::min(255.0, v * f + (255 - v * f) * toWhite)));
    };
    return {mix(c.red), mix(c.green), mix(c.blue)};
}

// The frame's palette: the same colours, lit by the flash and the name's glow.
void SetFilmPalette(Picture& frame, double flash, double glow) {
    // The ramps must keep to their own entries: sky 1 to 63, four wall colours of 16 from 64, gold
    // 128 to 191, silver 192 to 223 and sparks 224 to 254. The flash whitens them all, while only
    // the gold takes the glow.
    auto ramp = [&](int first, int count, Rgb from, Rgb to, double f) {
        SetRamp(frame, first, count, Scale(from, f, flash), Scale(to, f, flash));
    };
    frame.SetColour(0, 0, 0, 0);
    ramp(Space, 63, {0, 0, 8}, {40, 20, 70}, 1);
    const Rgb wall[4][2] = {{{40, 8, 8}, {230, 80, 60}},
                            {{40, 24, 4}, {250, 170, 50}},
                            {{6, 30, 10}, {80, 210, 90}},
                            {{6, 16, 44}, {90, 140, 250}}};
    for (int r = 0; r < 4; ++r) ramp(WallRamps + 16 * r, 16, wall[r][0], wall[r][1], 1);
    ramp(GoldRamp, 64, {50, 24, 0}, {255, 246, 180}, glow);
    ramp(Silver, 32, {40, 44, 56}, {255, 255, 255}, 1);
    ramp(Spark, 31, {120, 30, 0}, {255, 255, 230}, 1);
    frame.SetColour(255, 0, 0, 0);
}

void Stars(Picture& frame) {
    Rng rng(77);
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x)
            frame.At(x, y) = static_cast<uint8_t>(
                Space + std::min(40, static_cast<int>(ValueNoise(x, y, 90, 5) * 22 + y / 14)));
    for (int i = 0; i < 160; ++i)
        frame.At(rng.Below(320), rng.Below(200)) = Space + 40 + rng.Below(22);
}

void Brick(Picture& frame, int x, int y, int row, int damage) {
    // Four ramps serve six rows, so rows 4 and 5 repeat the colours of rows 0 and 1.
    const int base = WallRamps + 16 * (row % 4);
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 20; ++i) {
            int s = 9;
            if (i == 0 || j == 0) s = 14;
            // Runs after the light edge, so the dark edge wins in the corners they share. All 20
            // by 10 pixels are filled, which is what lets the wall hide the name.
            if (i >= 18 || j >= 8) s = i == 19 || j == 9 ? 0 : 3;
            frame.Put(x + i, y + j, static_cast<uint8_t>(base + s));
        }
    for (int d = 0; d < damage; ++d)
        frame.Put(x + 6 + d * 2, y + 3 + d % 3, static_cast<uint8_t>(base + 1));
}

void Name(Picture& frame) {
    const int scale = 4;
    const int x = (PictureWidth - TextWidth5("ZELVANOR", scale)) / 2, y = 80;
    // The shadow goes down first so that the letters cover it.
    DrawText5(frame, x + 2, y + 2, "ZELVANOR", GoldRamp + 4, scale);
    for (int j = 0; j < 5 * scale; ++j)
        for (int i = 0; i < TextWidth5("ZELVANOR", scale); ++i) {
            const int c = (i / scale) % 6, g = i / scale / 6, r = j / scale;
            // Column 5 is the gap between letters. It has to be ruled out before the shift, whose
            // count would be -1 there.
            if (c == 5 || !(Glyph5("ZELVANOR"[g])[r] & (1 << (4 - c)))) continue;
            // Each row is two entries darker than the one above, from 191 at the top to 153 at the
            // bottom. DrawText5 takes a single colour, so the letters are drawn pixel by pixel
            // here.
            frame.At(x + i, y + j) = static_cast<uint8_t>(GoldRamp + 63 - j * 40 / (5 * scale));
        }
}

void DrawBall(Picture& frame, double cx, double cy, double radius) {
    for (int y = static_cast<int>(cy - radius) - 1; y <= static_cast<int>(cy + radius) + 1; ++y)
        for (int x = static_cast<int>(cx - radius) - 1; x <= static_cast<int>(cx + radius) + 1;
             ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (dx * dx + dy * dy > radius * radius) continue;
            // Shading is measured from a highlight up and to the left of the centre. The far rim
            // lies about 1.57 radii from it, so d passes 1 there; without the limit of 31 the
            // index would fall into the gold ramp.
            const double hx = dx + radius * 0.4, hy = dy + radius * 0.4;
            const double d = std::sqrt(hx * hx + hy * hy) / (radius * 1.4);
            frame.Put(x, y,
                      static_cast<uint8_t>(Silver + 31 - std::min(31, static_cast<int>(d * 31))));
        }
}

// Where the ball is in frame n (1 to 5): from the bottom left towards the wall.
void BallAt(double n, double& x, double& y) {
    // n may be fractional, which the trail uses. The sine lifts the path by up to 30 pixels midway
    // and is almost zero at n = 5, where the ball reaches the impact point.
    const double t = n / 5.0;
    x = 12 + (ImpactX - 12) * t;
    y = 196 - (196 - ImpactY) * t - std::sin(t * 3.14159) * 30;
}

}  // namespace

void MakeFilmFrame(int number, Picture& frame) {
    frame = Picture();
    const double flash = number == 6 ? 0.75 : number == 7 ? 0.35 : 0;
    // Half brightness up to frame 7, then 0.6 in frame 8 and full from frame 12.
    const double glow = number < 8 ? 0.5 : std::min(1.0, 0.5 + (number - 7) * 0.1);
    SetFilmPalette(frame, flash, glow);
    Stars(frame);
    Name(frame);

    // The wall hides the name until the ball breaks it; the bricks near the
    // impact fly off, the others stay.
    Rng rng(900);
    const double after = number - 6;  // frames since the impact
    for (int r = 0; r < WallRows; ++r)
        for (int c = 0; c < WallColumns; ++c) {
            const int bx = WallX + 20 * c, by = WallY + 10 * r;
            const double dx = bx + 10 - ImpactX, dy = by + 5 - ImpactY;
            const double distance = std::sqrt(dx * dx + dy * dy);
            // Both values are drawn before any `continue`, even when unused. Skipping them for
            // some bricks would shift the sequence, and the others would change course between
            // frames.
            const double speed = 8 + rng.Below(10);
            const double lift = rng.Below(6);
            if (after <= 0) {
                Brick(frame, bx, by, r, number == 6 && distance < 40 ? 3 : 0);
                continue;
            }
            // Every brick flies off, the nearest first and fastest.
            const double start = distance / 40.0;
            if (after < start) {
                Brick(frame, bx, by, r, 3);
                continue;
            }
            const double t = after - start;
            if (number > 10) continue;  // the debris has flown out of sight
            // Avoids dividing by zero should a brick's centre ever fall on the impact point.
            const double norm = distance > 1 ? distance : 1;
            const int x = static_cast<int>(bx + dx / norm * speed * t * 4);
            // The lift carries the brick up at first, then the squared term takes over and pulls
            // it down.
            const int y = static_cast<int>(by + (dy / norm * speed - lift) * t * 3 + 4 * t * t);
            Brick(frame, x, y, r, 0);
        }

    if (number <= 5) {
        // The ball and its fading trail.
        for (int k = 8; k >= 1; --k) {
            double x, y;
            BallAt(number - k * 0.12, x, y);
            FillCircle(frame, x, y, 3.5 - k * 0.3, static_cast<uint8_t>(Spark + 20 - 2 * k));
        }
        double x, y;
        BallAt(number, x, y);
        DrawBall(frame, x, y, 5);
    } else if (number <= 9) {
        // Sparks thrown out of the impact.
        Rng sparks(31);
        const double radius = (number - 5) * 22.0;
        for (int i = 0; i < 140; ++i) {
            // Angles are drawn in thousandths of a radian, up to just under a full turn. Each
            // spark keeps its angle and its share of the radius, so it moves straight outwards as
            // the radius grows from 22 to 88.
            const double angle = sparks.Below(6283) / 1000.0;
            const double reach = radius * (0.4 + sparks.Below(60) / 100.0);
            const int x = static_cast<int>(ImpactX + std::cos(angle) * reach);
            const int y = static_cast<int>(ImpactY + std::sin(angle) * reach * 0.7);
            // Sparks cool by six entries a frame, from 249..254 in frame 6 to 231..236 in frame 9,
            // so they stay inside their ramp.
            frame.Put(x, y, static_cast<uint8_t>(Spark + 30 - (number - 6) * 6 - sparks.Below(6)));
        }
        if (number == 6) FillCircle(frame, ImpactX, ImpactY, 14, Spark + 30);
    }
    if (number >= 10) {
        // The ball comes back, small, over the name, bouncing.
        const double t = (number - 10) / 3.0;
        // Frames 10 to 13 put the ball at x 70, 130, 190 and 250. It is at y 140 in the first and
        // last and about 124 in the two between.
        DrawBall(frame, 70 + 180 * t, 140 - std::abs(std::sin(t * 6.28)) * 18, 4);
    }
    if (number == 13) {
        const char* prompt = "CLIQUEZ POUR JOUER";
        DrawText5(frame, (PictureWidth - TextWidth5(prompt)) / 2, 170, prompt, Silver + 31);
    }
}
