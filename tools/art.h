// What the generated artwork is drawn with: a fixed-seed random generator,
// colour ramps, filled shapes and lettering in the game's 5x5 font.
#pragma once

#include <cstdint>
#include <string_view>

#include "tools/picture.h"

// Same seed, same numbers, on every machine and library.
struct Rng {
    uint32_t state;
    explicit Rng(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

struct Rgb {
    int red, green, blue;
};

// Palette entries first .. first + count - 1 run from `from` to `to`.
void SetRamp(Picture& picture, int first, int count, Rgb from, Rgb to);
void FillRect(Picture& picture, int x, int y, int width, int height, uint8_t colour);
void FillCircle(Picture& picture, double cx, double cy, double radius, uint8_t colour);
void DrawLine(Picture& picture, int x0, int y0, int x1, int y1, uint8_t colour);

// The game's 5x5 glyph of a character (rows top to bottom, bit 4 the left
// column), all zero for a character the font does not draw.
const uint8_t* Glyph5(char c);
// Text in the 5x5 font, each cell `scale` pixels square, characters 6 cells apart.
void DrawText5(Picture& picture, int x, int y, std::string_view text, uint8_t colour,
               int scale = 1);
int TextWidth5(std::string_view text, int scale = 1);
// Digits and a few letters 3 pixels wide and 5 high, for the capsules.
void DrawText3(Picture& picture, int x, int y, std::string_view text, uint8_t colour);

// Smooth value noise in 0..1 with the given cell size, repeatable by seed.
double ValueNoise(double x, double y, double cell, uint32_t seed);

// The pictures of the installation.
void MakeSpriteSheet(Picture& sheet);
void MakeTitle(Picture& title);
constexpr int FilmFrames = 13;
void MakeFilmFrame(int number, Picture& frame);  // 1 to 13
constexpr int BackgroundCount = 10;
void MakeBackground(int number, Picture& background);  // 1 to BackgroundCount

// The labelled pictures of the player's manual, cut from the sprite sheet.
void MakeCapsuleChart(const Picture& sheet, Picture& out);
void MakeBrickChart(const Picture& sheet, Picture& out);
void MakeStatusLineChart(const Picture& sheet, Picture& out);
void MakeEditorBarChart(const Picture& sheet, Picture& out);
