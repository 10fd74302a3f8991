// The generated installation: every picture is a PCX file other programs can
// open, the sprite sheet's rectangles hold what the game copies from them,
// and the colours stay in the ranges the game loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "levels/level.h"
#include "tools/art.h"
#include "tools/picture.h"

namespace fs = std::filesystem;

namespace {

const fs::path dataDir = fs::path(ZELVANOR_BINARY_DIR) / "data";

Picture Load(const std::string& name) {
    Picture picture;
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadFileBytes((dataDir / name).string(), bytes)) << name;
    std::string fault;
    EXPECT_TRUE(DecodePcx(bytes, picture, fault)) << name << ": " << fault;
    return picture;
}

double Luminance(const Picture& p, int colour) {
    return 0.299 * p.palette[3 * colour] + 0.587 * p.palette[3 * colour + 1] +
           0.114 * p.palette[3 * colour + 2];
}

struct Rect {
    const char* what;
    int x, y, width, height;
};

int DrawnPixels(const Picture& p, const Rect& r) {
    int count = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) count += p.At(x, y) != 0;
    return count;
}

// Every picture the game copies from, by its place on the sheet.
const Rect sprites[] = {
    {"small ball", 0, 160, 5, 5},      {"normal ball", 5, 160, 7, 7},
    {"big ball", 12, 160, 9, 9},       {"life", 21, 160, 13, 6},
    {"two lives", 21, 165, 13, 6},     {"wider", 34, 160, 11, 5},
    {"narrower", 34, 165, 11, 5},      {"extra ball", 45, 160, 5, 5},
    {"lose ball", 45, 164, 5, 5},      {"cannon", 50, 160, 9, 6},
    {"flying", 50, 165, 9, 6},         {"points 0", 59, 160, 13, 6},
    {"points 100", 59, 165, 13, 6},    {"points 200", 71, 160, 13, 6},
    {"points 300", 71, 165, 13, 6},    {"cannon paddle", 0, 176, 30, 8},
    {"flying paddle", 30, 176, 30, 9}, {"pause panel", 0, 185, 90, 15},
};

TEST(SpriteSheet, ColoursAndPalette) {
    const Picture sheet = Load("briks.pcx");
    for (int i = 0; i < PictureWidth * PictureHeight; ++i)
        ASSERT_LE(sheet.pixels[i], 39) << "pixel " << i % 320 << "," << i / 320;
    EXPECT_EQ(Luminance(sheet, 0), 0);
    EXPECT_GT(Luminance(sheet, 38), 200) << "text colour must be bright";
    EXPECT_GT(Luminance(sheet, 40), 80) << "the editor's number colour must show on black";
}

TEST(SpriteSheet, EveryRectangleHoldsItsPicture) {
    const Picture sheet = Load("briks.pcx");
    for (const Rect& r : sprites)
        EXPECT_GT(DrawnPixels(sheet, r), r.width * r.height / 4) << r.what;
    for (int kind = 1; kind <= 255; ++kind) {
        const Rect cell = {"brick", ((kind - 1) % 16) * 20, ((kind - 1) / 16) * 10, 20, 10};
        EXPECT_GT(DrawnPixels(sheet, cell), 150) << "kind " << kind;
    }
    // The kinds with rules look different from one another.
    for (int a = 1; a <= 21; ++a)
        for (int b = a + 1; b <= 21; ++b) {
            int differ = 0;
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 20; ++x)
                    differ += sheet.At((a - 1) % 16 * 20 + x, (a - 1) / 16 * 10 + y) !=
                              sheet.At((b - 1) % 16 * 20 + x, (b - 1) / 16 * 10 + y);
            EXPECT_GT(differ, 5) << "kinds " << a << " and " << b;
        }
    // Balls are round: their corners are transparent.
    for (const Rect& ball : {sprites[0], sprites[1], sprites[2]}) {
        EXPECT_EQ(sheet.At(ball.x, ball.y), 0) << ball.what;
        EXPECT_EQ(sheet.At(ball.x + ball.width - 1, ball.y + ball.height - 1), 0) << ball.what;
        EXPECT_NE(sheet.At(ball.x + ball.width / 2, ball.y + ball.height / 2), 0) << ball.what;
    }
    // The cannon's shots leave from columns 5 and 24 of its top row.
    EXPECT_NE(sheet.At(5, 176), 0);
    EXPECT_NE(sheet.At(24, 176), 0);
    // The pause panel carries text in the text colour.
    int text = 0;
    for (int y = 185; y < 200; ++y)
        for (int x = 0; x < 90; ++x) text += sheet.At(x, y) == 38;
    EXPECT_GT(text, 40);
}

// Capsule rectangles that share a row or a column: the shared pixels are
// transparent, so either capsule drawn alone shows nothing of the other. The
// one exception is the lose ball, which fills its whole box so that a player
// sees all of what costs a ball: the row it shares with the extra ball is
// dark, the extra ball's shadow, and nothing brighter.
TEST(SpriteSheet, OverlappingCapsulesDrawCleanly) {
    const Picture sheet = Load("briks.pcx");
    int overlaps = 0;
    for (size_t a = 3; a < 15; ++a)
        for (size_t b = a + 1; b < 15; ++b) {
            const Rect& p = sprites[a];
            const Rect& q = sprites[b];
            const int x0 = std::max(p.x, q.x), x1 = std::min(p.x + p.width, q.x + q.width);
            const int y0 = std::max(p.y, q.y), y1 = std::min(p.y + p.height, q.y + q.height);
            if (x0 >= x1 || y0 >= y1) continue;
            ++overlaps;
            const Rect shared{"", x0, y0, x1 - x0, y1 - y0};
            if (std::string(q.what) == "lose ball") {
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x)
                        EXPECT_TRUE(sheet.At(x, y) == 0 || sheet.At(x, y) == 35) << x << "," << y;
                EXPECT_GT(DrawnPixels(sheet, shared), 0);
                continue;
            }
            EXPECT_EQ(DrawnPixels(sheet, shared), 0) << p.what << " and " << q.what;
        }
    EXPECT_GE(overlaps, 6);
}

// The middle of the normal paddle is the first width - 2 columns of the bar:
// it must look the same cut at any width from 3 to 255.
// A player must tell at a glance what a falling capsule does: the lose ball
// shows its whole box, and no two points capsules share a picture or a body colour.
TEST(SpriteSheet, CapsulesThatLookAlikeAreNone) {
    const Picture sheet = Load("briks.pcx");
    EXPECT_GE(DrawnPixels(sheet, sprites[8]), 21) << "the lose ball is smaller than its box";
    uint8_t bodies[4];
    for (int a = 0; a < 4; ++a) {
        const Rect& p = sprites[11 + a];
        bodies[a] = sheet.At(p.x + 1, p.y + (a % 2 == 0 ? 2 : 3));
        for (int b = 0; b < a; ++b) {
            const Rect& q = sprites[11 + b];
            int differ = 0;
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 12; ++x)
                    differ += sheet.At(p.x + x, p.y + (a % 2) + y) !=
                              sheet.At(q.x + x, q.y + (b % 2) + y);
            EXPECT_GT(differ, 10) << p.what << " and " << q.what;
            EXPECT_NE(bodies[a], bodies[b]) << p.what << " and " << q.what;
        }
    }
}

TEST(SpriteSheet, PaddleBarLooksTheSameCutAnywhere) {
    const Picture sheet = Load("briks.pcx");
    for (int y = 171; y < 176; ++y) {
        EXPECT_NE(sheet.At(1, y), 0);
        for (int x = 2; x <= 253; ++x) ASSERT_EQ(sheet.At(x, y), sheet.At(1, y)) << x << "," << y;
    }
    EXPECT_GT(DrawnPixels(sheet, {"left end", 0, 171, 1, 5}), 0);
    EXPECT_GT(DrawnPixels(sheet, {"right end", 319, 171, 1, 5}), 0);
}

TEST(Backgrounds, DarkAndWithinTheirColours) {
    const Picture sheet = Load("briks.pcx");
    int count = 0;
    for (int n = 1; fs::exists(dataDir / "fonds" / ("data." + NumberText(n))); ++n) {
        SCOPED_TRACE(n);
        ++count;
        const Picture p = Load("fonds/data." + NumberText(n));
        double sum = 0;
        double brightest = 0;
        for (uint8_t v : p.pixels) {
            ASSERT_LE(v, 215);
            sum += Luminance(p, v);
            brightest = std::max(brightest, Luminance(p, v));
        }
        EXPECT_LT(sum / p.pixels.size(), 70) << "too bright to play on";
        // Shots and texts (colour 38) stand out on every pixel.
        EXPECT_LT(brightest + 60, Luminance(sheet, 38));
    }
    EXPECT_GE(count, 8);
}

TEST(Title, FireRampAndQuietFlameBorders) {
    const Picture title = Load("tamizo.pcx");
    EXPECT_EQ(Luminance(title, 0), 0);
    EXPECT_GT(Luminance(title, 84), 230);
    for (int i = 1; i <= 84; ++i) {
        EXPECT_GE(Luminance(title, i), Luminance(title, i - 1)) << i;
        EXPECT_GE(title.palette[3 * i], title.palette[3 * i + 2]) << "fire is warm: " << i;
    }
    // The flames read the columns beside each rectangle and the row under it
    // as neighbours; a value of 128 or more there would count as negative heat.
    const int rects[7][2] = {{9, 45},    {69, 98},   {119, 137}, {140, 158},
                             {179, 208}, {228, 244}, {277, 310}};
    for (auto& r : rects) {
        for (int y = 50; y <= 93; ++y) {
            EXPECT_LT(title.At(r[0], y), 85) << r[0] << "," << y;
            EXPECT_LT(title.At(r[1], y), 85) << r[1] << "," << y;
        }
        for (int x = r[0]; x <= r[1]; ++x) EXPECT_LT(title.At(x, 93), 85) << x;
    }
    for (uint8_t v : title.pixels) ASSERT_NE(v, 255) << "entry 255 is never loaded";
}

TEST(Film, ThirteenFramesWithinTheLoadedColours) {
    for (int n = 1; n <= 13; ++n) {
        const Picture frame = Load("film/film." + NumberText(n));
        for (uint8_t v : frame.pixels) ASSERT_NE(v, 255) << "frame " << n;
    }
    EXPECT_FALSE(fs::exists(dataDir / "film" / "film.014"));
}

TEST(Pcx, EncodingReadsBackAndNeverRunsAcrossRows) {
    Picture p;
    Rng rng(3);
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x)
            p.At(x, y) = static_cast<uint8_t>(y % 3 == 0   ? 200
                                              : y % 3 == 1 ? rng.Below(256)
                                                           : (x / 70) * 60);
    for (int i = 0; i < 768; ++i) p.palette[i] = static_cast<uint8_t>(i * 7);
    const std::vector<uint8_t> bytes = EncodePcx(p);
    EXPECT_EQ(bytes[bytes.size() - 769], 12);
    Picture back;
    std::string fault;
    ASSERT_TRUE(DecodePcx(bytes, back, fault)) << fault;
    EXPECT_EQ(back.pixels, p.pixels);
    EXPECT_EQ(0, std::memcmp(back.palette, p.palette, 768));
}

TEST(Generator, SameSourcesSameBytes) {
    Picture a, b;
    MakeSpriteSheet(a);
    MakeSpriteSheet(b);
    EXPECT_EQ(EncodePcx(a), EncodePcx(b));
    MakeFilmFrame(7, a);
    MakeFilmFrame(7, b);
    EXPECT_EQ(EncodePcx(a), EncodePcx(b));
    // and the installed sheet is what the generator makes
    std::vector<uint8_t> installed;
    ASSERT_TRUE(ReadFileBytes((dataDir / "briks.pcx").string(), installed));
    MakeSpriteSheet(a);
    EXPECT_EQ(installed, EncodePcx(a));
}

TEST(Levels, InstalledFromOneWithoutGaps) {
    int count = 0;
    while (fs::exists(dataDir / LevelFileName(count + 1))) {
        EXPECT_EQ(fs::file_size(dataDir / LevelFileName(count + 1)),
                  static_cast<uintmax_t>(LevelRecordSize));
        ++count;
    }
    EXPECT_GE(count, 50);
    EXPECT_EQ(std::distance(fs::directory_iterator(dataDir / "niveaux"), fs::directory_iterator()),
              count);
}

}  // namespace
