// A 320x200 picture with its 256-colour palette, as the game's PCX files hold
// it, and the PCX files made from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int PictureWidth = 320;
constexpr int PictureHeight = 200;

struct Picture {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(PictureWidth * PictureHeight, 0);
    uint8_t palette[768] = {};

    uint8_t& At(int x, int y) { return pixels[x + PictureWidth * y]; }
    uint8_t At(int x, int y) const { return pixels[x + PictureWidth * y]; }
    // Writes the pixel when it lies on the picture; drawing code may reach past the edges.
    void Put(int x, int y, uint8_t colour) {
        if (x >= 0 && x < PictureWidth && y >= 0 && y < PictureHeight) At(x, y) = colour;
    }
    void SetColour(int index, int red, int green, int blue);
};

// A version-5, 256-colour PCX file: 128-byte header, runs that never cross a
// row, marker 12 and the palette.
std::vector<uint8_t> EncodePcx(const Picture& picture);
// Reads a file made as EncodePcx makes them; false with a reason on any fault.
bool DecodePcx(const std::vector<uint8_t>& bytes, Picture& picture, std::string& fault);

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes);
