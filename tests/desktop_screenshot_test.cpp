// Screenshots: the PNG bytes (chunks, checksums, the stored picture) and the
// numbered files that never overwrite an earlier one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/desktop/screenshot.h"
#include "platform/files/png.h"

namespace {

// PNG lengths, sizes and checksums are stored high byte first, as is the zlib stream's closing
// sum. The caller must have checked that four bytes remain at p.
uint32_t Big32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

struct Picture {
    std::vector<uint8_t> page = std::vector<uint8_t>(64000);
    uint8_t rgb[768];
    Picture() {
        // Neighbouring pixels differ, so a shifted row or column shows. At x 300, y 10 the xor
        // gives 294, kept as 38.
        for (int i = 0; i < 64000; ++i) page[i] = static_cast<uint8_t>((i % 320) ^ (i / 320));
        // Successive colours start 21 further on, modulo 256. As 21 is odd, all 256 colours start
        // with a different byte, and a wrong palette index cannot pass unseen.
        for (int i = 0; i < 768; ++i) rgb[i] = static_cast<uint8_t>(i * 7 + 3);
    }
};

TEST(SdlScreenshot, Crc32KnownValues) {
    const uint8_t check[] = "123456789";
    EXPECT_EQ(Crc32(check, 9), 0xCBF43926u);
    const uint8_t iend[] = "IEND";
    // IEND carries no data, so its checksum covers the four type letters alone.
    EXPECT_EQ(Crc32(iend, 4), 0xAE426082u);
}

TEST(SdlScreenshot, PngHoldsThePictureThroughThePalette) {
    Picture picture;
    std::vector<uint8_t> png = EncodePng(picture.page.data(), picture.rgb);
    const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_GT(png.size(), 8u);
    ASSERT_EQ(std::memcmp(png.data(), signature, 8), 0);

    // Walk the chunks, checking each one's CRC; gather the picture data.
    std::vector<std::string> types;
    std::vector<uint8_t> zlib;
    for (size_t at = 8; at < png.size();) {
        // Twelve bytes are the least a chunk takes: length, type and checksum, four each. The
        // length may be read only after this check.
        ASSERT_LE(at + 12, png.size());
        uint32_t length = Big32(&png[at]);
        ASSERT_LE(at + 12 + length, png.size());
        std::string type(png.begin() + at + 4, png.begin() + at + 8);
        types.push_back(type);
        // The checksum covers the type and the data but not the length field.
        EXPECT_EQ(Crc32(&png[at + 4], 4 + length), Big32(&png[at + 8 + length])) << type;
        if (type == "IHDR") {
            EXPECT_EQ(Big32(&png[at + 8]), 320u);
            EXPECT_EQ(Big32(&png[at + 12]), 200u);
            EXPECT_EQ(png[at + 16], 8);  // bits
            EXPECT_EQ(png[at + 17], 2);  // RGB
        }
        if (type == "IDAT") zlib.insert(zlib.end(), &png[at + 8], &png[at + 8 + length]);
        at += 12 + length;
    }
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));

    // Undo the stored blocks.
    ASSERT_GE(zlib.size(), 6u);
    // The two header bytes, read as one number, must divide by 31: 78 01 is 30721, or 31 times
    // 991.
    EXPECT_EQ((zlib[0] * 256 + zlib[1]) % 31, 0);  // the zlib header's check
    std::vector<uint8_t> raw;
    size_t at = 2;
    for (bool last = false; !last;) {
        ASSERT_LE(at + 5, zlib.size());
        // The lowest bit marks the final block. The stream needs at least three, since a block
        // holds up to 65535 bytes and the picture takes 192200.
        last = zlib[at] & 1;
        EXPECT_EQ(zlib[at] >> 1, 0);  // stored
        // Unlike the chunk lengths, these two are stored low byte first.
        uint16_t length = zlib[at + 1] | (zlib[at + 2] << 8);
        uint16_t inverse = zlib[at + 3] | (zlib[at + 4] << 8);
        EXPECT_EQ(static_cast<uint16_t>(~length), inverse);
        ASSERT_LE(at + 5 + length, zlib.size());
        raw.insert(raw.end(), &zlib[at + 5], &zlib[at + 5 + length]);
        at += 5 + length;
    }
    ASSERT_EQ(at + 4, zlib.size());
    // Adler-32 over the unpacked bytes, filter bytes included. A lone byte 97 would make both a
    // and b 98.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) a = (a + byte) % 65521, b = (b + a) % 65521;
    EXPECT_EQ(Big32(&zlib[at]), (b << 16) | a);

    ASSERT_EQ(raw.size(), 200u * (1 + 320 * 3));
    for (int y = 0; y < 200; ++y) {
        const uint8_t* row = &raw[y * (1 + 320 * 3)];
        ASSERT_EQ(row[0], 0) << y;  // no filter
        // At x 5, y 3 the page holds 6, so bytes 16 to 18 of the row must be palette bytes 18 to
        // 20: 129, 136, 143.
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(std::memcmp(row + 1 + 3 * x, picture.rgb + 3 * picture.page[y * 320 + x], 3),
                      0)
                << x << "," << y;
    }
}

// The icons' pictures have an alpha channel: told as RGBA (colour type 6),
// each row one filter byte and four bytes a pixel.
TEST(SdlScreenshot, APictureWithAlphaIsToldAsRgba) {
    struct Case {
        int channels;
        uint8_t colourType;
    } cases[] = {{3, 2}, {4, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        const std::vector<uint8_t> pixels(size_t(3 * 2 * c.channels), 0x5a);
        const std::vector<uint8_t> png = EncodePngPixels(3, 2, c.channels, pixels.data());
        // The signature, IHDR's length and type, then its fields.
        ASSERT_GT(png.size(), 33u);
        // The fields start at 16: eight bytes of signature, four of length, four of type.
        EXPECT_EQ(Big32(&png[16]), 3u);
        EXPECT_EQ(Big32(&png[20]), 2u);
        EXPECT_EQ(png[24], 8);
        EXPECT_EQ(png[25], c.colourType);
        // IDAT's one stored block, after the zlib header and the block's first byte.
        const size_t idat = 33;
        ASSERT_EQ(std::string(png.begin() + idat + 4, png.begin() + idat + 8), "IDAT");
        // Two rows of three pixels make 20 bytes with three channels, 26 with four.
        const size_t length = png[idat + 11] | (png[idat + 12] << 8);
        EXPECT_EQ(length, size_t(2 * (1 + 3 * c.channels)));
    }
}

TEST(SdlScreenshot, NumberedFilesNeverOverwrite) {
    namespace fs = std::filesystem;
    // Screenshots go to the current directory, which the whole process shares, so it is put back
    // at the end.
    fs::path previous = fs::current_path();
    fs::path dir = fs::temp_directory_path() / ("zelvanor-shot-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    { std::ofstream("zelvanor-000.png") << "earlier"; }
    { std::ofstream("zelvanor-002.png") << "earlier"; }

    Picture picture;
    std::string error;
    EXPECT_EQ(WriteScreenshot(picture.page.data(), picture.rgb, error), "zelvanor-001.png");
    // 001 filled the gap and 002 was there already, so the next free number is 003.
    EXPECT_EQ(WriteScreenshot(picture.page.data(), picture.rgb, error), "zelvanor-003.png");
    std::string text;
    std::ifstream("zelvanor-000.png") >> text;
    EXPECT_EQ(text, "earlier");
    EXPECT_EQ(fs::file_size("zelvanor-001.png"),
              EncodePng(picture.page.data(), picture.rgb).size());

    // Step out before the removal, or the process would be left in a deleted directory.
    fs::current_path(previous);
    fs::remove_all(dir);
}

}  // namespace
