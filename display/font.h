// The 5x5 font that draws every text of both programs, and typed-line entry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr uint8_t TextColour = 38;

// Glyph n is character n (from 1). A constant, so the font's tables are made at compile time.
inline constexpr char glyphOrder[45] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,!?:/()";
// 45 glyphs of 25 cells (row by row), glyph 0 blank.
extern const uint8_t fontGlyphs[45 * 25];

uint8_t GlyphNumber(char c);  // 0 for a character the font does not draw

// Draws the text with its cells opaque on colour 0; character i (from 0)
// covers columns x + 6i + 1 to x + 6i + 5 and rows y + 1 to y + 5.
void DrawText(int16_t page, int16_t x, int16_t y, std::string_view text, uint8_t colour);

// One key as the programs see it: the character's code, or 1000 + the scan
// code for an extended key.
uint16_t ReadKeyCode();

// The longest line ReadLine and the pause console keep.
constexpr int MaxLineLength = 255;

// Draws the prompt, reads a line with echo until Enter and returns it with
// small letters in capitals.
std::string ReadLine(int16_t page, int16_t x, int16_t y, std::string_view prompt, uint8_t colour);
