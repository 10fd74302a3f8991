// The text form of a level that designers write and read: its name, time
// limit, capsule frequency and the 16x19 field drawn one character a cell.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "levels/level.h"

// Where and why a level text could not be read (line counts from 1).
struct TextError {
    int line = 0;
    std::string message;
};

// Reads a level text. On a fault returns false, leaves `level` unspecified and
// names the line and the fault in `error`.
bool LevelFromText(std::string_view text, LevelRecord& level, TextError& error);

// Writes the level in the canonical text form that LevelFromText reads back to
// the same record. Returns false (and says why in `warnings`) only when the
// field holds more different wall kinds than there are characters to name
// them. Things the text cannot carry exactly (a name the font cannot draw, a
// time limit the game would take as negative, bytes after the name) are
// written as well as possible and each named in `warnings`.
bool LevelToText(const LevelRecord& level, std::string& text, std::vector<std::string>& warnings);

// "data/levels/007.txt:5: unknown cell character 'q'"
std::string FormatTextError(std::string_view fileName, const TextError& error);

// The kind a cell character stands for without a legend, or -1.
int DefaultCellKind(char c);
// The character that stands for kinds 0 to 47 without a legend, or 0.
char DefaultCellCharacter(int kind);
// Whether the 5x5 font draws the character (space included, as a blank).
bool FontCanDraw(char c);

constexpr int MinTimeLimit = 1;
constexpr int MaxTimeLimit = 32767;  // 32768 and above run out at once
constexpr int MaxOptionFrequency = 255;
