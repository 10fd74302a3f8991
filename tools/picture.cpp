// PCX files of a 320x200 picture: writing them for the installation, and
// reading them back strictly to check what was written.
#include "tools/picture.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

// Each colour takes three bytes, so index 5 fills palette[15] to palette[17]. The parts are
// clamped, but the index is not checked and must be 0 to 255.
void Picture::SetColour(int index, int red, int green, int blue) {
    auto clamp = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    palette[3 * index] = clamp(red);
    palette[3 * index + 1] = clamp(green);
    palette[3 * index + 2] = clamp(blue);
}

namespace {

// Low byte first: 319 is stored as 63, 1, and Get16 makes 63 + 256 of it again.
void Put16(std::vector<uint8_t>& out, size_t at, int value) {
    out[at] = static_cast<uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

int Get16(const std::vector<uint8_t>& in, size_t at) {
    return in[at] | (in[at + 1] << 8);
}

}  // namespace

std::vector<uint8_t> EncodePcx(const Picture& picture) {
    // Header bytes not set below stay zero, among them the window's left and top at 4 and 6, which
    // DecodePcx requires to be 0.
    std::vector<uint8_t> out(128, 0);
    out[0] = 10;  // manufacturer
    out[1] = 5;   // version 5: 256-colour palette at the end
    out[2] = 1;   // run-length encoding
    out[3] = 8;   // bits per pixel
    // The window holds the last column and row, 319 and 199, not the size.
    Put16(out, 8, PictureWidth - 1);
    Put16(out, 10, PictureHeight - 1);
    Put16(out, 12, 320);  // resolution
    Put16(out, 14, 200);
    out[65] = 1;  // planes
    Put16(out, 66, PictureWidth);
    Put16(out, 68, 1);  // colour palette
    // Runs stop at the end of each row, as other programs expect.
    for (int y = 0; y < PictureHeight; ++y) {
        int x = 0;
        while (x < PictureWidth) {
            const uint8_t value = picture.At(x, y);
            int run = 1;
            while (x + run < PictureWidth && run < 63 && picture.At(x + run, y) == value) ++run;
            // A byte from 192 up announces a run of that byte less 192, hence at most 63. A single
            // pixel of such a value must be written as a run of one: 200 becomes 193, 200.
            if (run > 1 || value >= 192) out.push_back(static_cast<uint8_t>(192 + run));
            out.push_back(value);
            x += run;
        }
    }
    out.push_back(12);
    out.insert(out.end(), picture.palette, picture.palette + 768);
    return out;
}

// Pixels are written while reading, so a fault midway leaves the picture partly changed; the
// palette is copied only after all checks pass.
bool DecodePcx(const std::vector<uint8_t>& bytes, Picture& picture, std::string& fault) {
    // Makes the header reads valid and keeps the unsigned subtraction for `end` from wrapping
    // round.
    if (bytes.size() < 128 + 769) {
        fault = "file too short";
        return false;
    }
    if (bytes[0] != 10 || bytes[1] != 5 || bytes[2] != 1 || bytes[3] != 8 || bytes[65] != 1) {
        fault = "not a 256-colour version-5 PCX header";
        return false;
    }
    if (Get16(bytes, 4) != 0 || Get16(bytes, 6) != 0 || Get16(bytes, 8) != 319 ||
        Get16(bytes, 10) != 199 || Get16(bytes, 66) != 320) {
        fault = "picture window or bytes per line is not 320x200";
        return false;
    }
    // The last 769 bytes are the marker and the 768 palette bytes; pixel data must stop exactly
    // here.
    const size_t end = bytes.size() - 769;
    if (bytes[end] != 12) {
        fault = "palette marker missing";
        return false;
    }
    size_t at = 128;
    for (int y = 0; y < PictureHeight; ++y) {
        int x = 0;
        while (x < PictureWidth) {
            if (at >= end) {
                fault = "pixel data ends early at row " + std::to_string(y);
                return false;
            }
            int run = 1;
            uint8_t value = bytes[at++];
            if (value >= 192) {
                run = value - 192;
                if (at >= end) {
                    fault = "run without its value";
                    return false;
                }
                value = bytes[at++];
            }
            // Tested before the run is written, so At never gets a column beyond the row.
            if (x + run > PictureWidth) {
                fault = "run crosses the end of row " + std::to_string(y);
                return false;
            }
            for (int i = 0; i < run; ++i) picture.At(x++, y) = value;
        }
    }
    if (at != end) {
        fault = "bytes between the pixels and the palette";
        return false;
    }
    std::copy(bytes.begin() + end + 1, bytes.end(), picture.palette);
    return true;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a failure at that point also shows in the result.
    file.close();
    return static_cast<bool>(file);
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes.clear();
    // A folder opens as a file and fails at its first read. read() turns that
    // into the stream's bad bit; the buffer's iterator would throw it out of
    // the program.
    char buffer[1 << 15];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0)
        bytes.insert(bytes.end(), buffer, buffer + file.gcount());
    return !file.bad();
}
