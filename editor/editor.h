// The level editor: one new level per run, painted with the mouse from a
// scrolling bar of brick pictures and saved as the first free level file.
#pragma once

#include <cstdint>

#include "levels/level.h"

// The highest value of paletteScroll: the bar then shows kinds 240 to 251.
constexpr uint8_t MaxPaletteScroll = 20;

struct EditorState {
    LevelRecord level;      // starts empty; written whole to the file
    uint8_t selectedKind;   // what the left button paints; 0 is the eraser
    uint8_t paletteScroll;  // the bar shows kinds paletteScroll x 12 to + 11
};

extern EditorState editor;

// The editor's whole run: prompts, editing, then the save (right button) or
// the quit (Esc). Ends the program; never returns.
[[noreturn]] void RunEditor();

// Sets the cell of column 0..15, row 1..17 to the selected kind and draws it.
void PaintCell(uint8_t column, uint8_t row);

// The bar across the top: the twelve slots, and the selected kind's number.
void DrawSlots();
void DrawSelectedKind();

// The first level number from `from` upward under which nothing exists. A
// name on the way that exists but does not open as a file (a directory, a
// link that leads nowhere, a file without read permission), or a missing
// directory, ends the program with the open's error number.
uint16_t FindFreeLevelNumber(uint16_t from);
// Writes the level under the first free number and returns that number. Never
// replaces a level file, even one another editor saved since the number was
// found free: that number is skipped for the next free one. Any other failure
// ends the program with its error number and leaves no level file behind.
uint16_t SaveLevel();
// Back in text mode after the save: one line on stdout says where the level
// went and its level code; a line on stderr warns when its time limit makes
// the game time it out the moment it is served (0, or 32768 and above, which
// the game reads as negative).
void ReportSave(uint16_t number);
