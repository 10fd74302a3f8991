// The mouse driver's pointer: its position in the 640x200 driver space, moved
// by the host mouse's relative motion at the driver's sensitivity, and the
// arrow drawn over the shown picture.
#pragma once

#include <cstdint>

struct PointerMotion {
    double x = 320;  // driver units, 0 to 639 (two a screen column)
    double y = 100;  // 0 to 199
    uint16_t sensitivityX = 50;
    uint16_t sensitivityY = 50;
};

// Moves the pointer by a host motion of (dx, dy) pixels over a picture shown
// `pictureWidth` x `pictureHeight` host pixels large. At sensitivity 25 a
// motion across the whole picture moves the pointer 320 units across and 200
// down: one unit a screen column, which is how the game reads x. 50 (the
// driver's normal speed) moves twice as far; 0 moves as 1 does, the slowest
// speed. Fractions are kept, so a slow hand is not lost.
void MovePointer(PointerMotion& pointer, double dx, double dy, int pictureWidth, int pictureHeight);
// The same while the arrow is shown: the arrow is the hand's pointer on the
// picture, so it follows the hand as the desktop's pointer does (a sweep
// across the picture crosses all 640 units, whatever the sensitivity). A
// program that shows the pointer (the editor) halves x to find the column.
void MoveShownPointer(PointerMotion& pointer, double dx, double dy, int pictureWidth,
                      int pictureHeight);
// The pointer put where the hand points on a picture whose pointer follows the
// host's own (a page without pointer capture): `across` and `down` are the
// fractions of the picture's width and height, 0 to 1. The hidden pointer is
// a screen column, as the game reads x, so the paddle is where the hand is;
// the shown arrow (the editor's) crosses all 640 units, its tip at the hand.
void PlacePointer(PointerMotion& pointer, double across, double down, bool shown);
void SetPointer(PointerMotion& pointer, uint16_t x, uint16_t y);
uint16_t PointerX(const PointerMotion& pointer);
uint16_t PointerY(const PointerMotion& pointer);

// The arrow's height in screen rows, from its tip down.
constexpr int PointerArrowRows = 11;

// Draws the arrow with its tip at (column, row) into a 320x200 picture of
// 32-bit pixels (`pitch` pixels to a row), cut at the picture's edges.
void DrawPointerArrow(uint32_t* pixels, int pitch, int column, int row);
