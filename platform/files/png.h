// PNG files of 8-bit RGB or RGBA pixels, the one encoder of the screenshots
// and the desktop icons. The image data is stored in zlib stored blocks,
// uncompressed: small code, and files that any viewer reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// `pixels`: `height` rows of `width` pixels of `channels` bytes each, 3 (red,
// green, blue) or 4 (and alpha).
std::vector<uint8_t> EncodePngPixels(int width, int height, int channels, const uint8_t* pixels);

// The CRC-32 of PNG chunks (and of zip and gzip), continued from `crc`.
uint32_t Crc32(const uint8_t* data, size_t length, uint32_t crc = 0);
