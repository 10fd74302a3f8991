// The desktop icons of the game and the editor, drawn from the sprite sheet,
// and the PNG files they are written as.
#pragma once

#include <cstdint>
#include <vector>

enum IconKind { IconGame, IconEditor };

// The sizes the icon theme and the Windows icons get, in pixels square
// (Windows shows 16 and 24 in lists and title bars).
constexpr int IconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// An icon `size` pixels square as red, green, blue, alpha bytes, row after row.
std::vector<uint8_t> MakeIcon(IconKind kind, int size);

// An 8-bit RGBA PNG of the pixels; the image data in zlib stored blocks.
std::vector<uint8_t> EncodePngRgba(int width, int height, const std::vector<uint8_t>& rgba);
