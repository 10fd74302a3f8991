// A minimal PNG writer for screenshots.
#include "platform/sdl/png.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int Width = 320;
constexpr int Height = 200;

void PutBig32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    PutBig32(out, static_cast<uint32_t>(data.size()));
    size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBig32(out, Crc32(out.data() + typeAt, 4 + data.size()));
}

}  // namespace

uint32_t Crc32(const uint8_t* data, size_t length, uint32_t crc) {
    crc = ~crc;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::vector<uint8_t> EncodePng(const uint8_t* page, const uint8_t rgb[768]) {
    // The raw picture: each row a filter byte (0, none) then its RGB pixels.
    std::vector<uint8_t> raw;
    raw.reserve(Height * (1 + Width * 3));
    for (int y = 0; y < Height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < Width; ++x) {
            const uint8_t* colour = rgb + 3 * page[y * Width + x];
            raw.insert(raw.end(), colour, colour + 3);
        }
    }

    // zlib stream of stored blocks (at most 65535 bytes each) and its Adler-32.
    std::vector<uint8_t> zlib = {0x78, 0x01};
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    for (size_t at = 0; at < raw.size();) {
        size_t length = std::min<size_t>(65535, raw.size() - at);
        bool last = at + length == raw.size();
        zlib.push_back(last ? 1 : 0);
        zlib.push_back(static_cast<uint8_t>(length));
        zlib.push_back(static_cast<uint8_t>(length >> 8));
        zlib.push_back(static_cast<uint8_t>(~length));
        zlib.push_back(static_cast<uint8_t>(~length >> 8));
        zlib.insert(zlib.end(), raw.begin() + at, raw.begin() + at + length);
        at += length;
    }
    PutBig32(zlib, (b << 16) | a);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBig32(header, Width);
    PutBig32(header, Height);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", {});
    return png;
}

std::string WriteScreenshot(const uint8_t* page, const uint8_t rgb[768], std::string& error) {
    std::vector<uint8_t> png = EncodePng(page, rgb);
    for (int number = 0; number < 1000; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "zelvanor-%03d.png", number);
        // "x": never overwrite an earlier screenshot, even one made meanwhile.
        std::FILE* file = std::fopen(name, "wbx");
        if (!file) {
            if (errno == EEXIST) continue;
            error = std::string("cannot create ") + name + ": " + std::strerror(errno);
            return {};
        }
        bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
        if (std::fclose(file) != 0) written = false;
        if (!written) {
            error = std::string("cannot write ") + name + ": " + std::strerror(errno);
            std::remove(name);
            return {};
        }
        return name;
    }
    error = "no free screenshot name (zelvanor-000.png to zelvanor-999.png all exist)";
    return {};
}
