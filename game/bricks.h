// The brick field: drawing a cell, and what a hit does to each kind of brick.
#pragma once

#include <cstdint>

// Redraws the cell of column col, row row on page 1: background, then its brick.
void DrawCell(uint8_t col, uint8_t row);
// One hit on a cell; cells outside the field (col > 15, row 0, row > 19) are ignored.
void HitCell(uint8_t col, uint8_t row);
// The kind under a pixel point: its cell is column x / 20, row y / 10, each
// rounded toward zero, so x from -19 to -1 is column 0. Column 16, row 0 and
// points farther off the field find an empty cell.
uint8_t CellKindAt(int32_t x, int32_t y);
