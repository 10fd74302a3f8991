// The four pages of 320x200 palette indices and the block copier that every
// picture of both programs is drawn with. Page 0 is the screen.
#pragma once

#include <cstdint>

constexpr int16_t PageWidth = 320;
constexpr int16_t PageHeight = 200;
constexpr int32_t PageSize = 64000;

// Obtains pages 1 to 3 (their contents are whatever memory held) and switches
// the screen to graphics. Ends the program with error 203 when memory runs out.
void OpenVideo();
// Releases pages 1 to 3 and switches the screen back to text.
void CloseVideo();

// The memory of page 0 to 3 (for tests and the loader; drawing goes through the primitives).
uint8_t* PageMemory(int16_t page);

void CopyPage(int16_t sourcePage, int16_t destinationPage);
void ClearPage(int16_t page);
// Copies a width x height rectangle between two pages; with opaque false the
// source's colour 0 leaves the destination as it was. Whatever part of either
// rectangle lies outside its page is left out.
void CopyBlock(int16_t width, int16_t height, int16_t sourcePage, int16_t sourceX, int16_t sourceY,
               int16_t destinationPage, int16_t destinationX, int16_t destinationY, bool opaque);
// Outside the page: PutPixel writes nothing, GetPixel reads 0.
void PutPixel(int16_t page, int16_t x, int16_t y, uint8_t colour);
uint8_t GetPixel(int16_t page, int16_t x, int16_t y);
