// Fuzz target: the picture loader, on its SSE2 path and its portable path,
// each compared pixel for pixel and palette entry for palette entry with a
// plain decoder written here from the loader's stated rules.
//
// Input: byte 0 the first colour; bytes 1 and 2 the colour count (0 to 511,
// bit 0 of byte 2 its ninth bit) and the page (bits 1 and 2 of byte 2); the
// rest is the picture file.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "display/pages.h"
#include "display/pcx.h"
#include "fuzz/check.h"
#include "fuzz/memory_file.h"
#include "platform/platform.h"
#include "platform/script/script.h"

extern uint8_t portablePalette[768];
void LoadPcxPortable(std::string_view fileName, int16_t page, uint8_t firstColour,
                     uint16_t colourCount);

namespace {

constexpr size_t Header = 128;
constexpr size_t PaletteBytes = 768;

// The loader's rules, one byte at a time. The pixel stream is the bytes
// between the 128-byte header and the palette's marker (the 769th byte from
// the end): a byte of 192 or more is a count byte (its run is the byte minus
// 192, of the value in the next byte), any other byte one pixel. Each pixel
// gets the first colour added (mod 256). Runs go on across rows and stop at
// the page's end; what follows the 64000th pixel is ignored. All or nothing:
// when the stream ends first (a count byte whose value is the marker
// included), neither the page nor the palette changes. Otherwise `count`
// entries (no further than entry 255) come from the file's last 768 bytes.
// Returns whether the picture was loaded (and so the palette sent).
bool ReferenceLoad(const uint8_t* file, size_t size, uint8_t first, uint16_t count, uint8_t* page,
                   uint8_t* colours) {
    if (size < Header + 1 + PaletteBytes) return false;
    const size_t end = size - 1 - PaletteBytes;
    static uint8_t pixels[PageSize];
    size_t at = Header;
    size_t out = 0;
    while (out < PageSize && at < end) {
        const uint8_t byte = file[at];
        if (byte < 192) {
            pixels[out++] = uint8_t(byte + first);
            ++at;
            continue;
        }
        if (at + 1 >= end) break;
        const uint8_t value = uint8_t(file[at + 1] + first);
        at += 2;
        for (int n = byte - 192; n > 0 && out < PageSize; --n) pixels[out++] = value;
    }
    if (out < PageSize) return false;
    std::memcpy(page, pixels, PageSize);
    const size_t entries = std::min<size_t>(count, 256u - first);
    std::memcpy(colours + 3 * first, file + size - PaletteBytes, 3 * entries);
    return true;
}

// Values that differ from pixel to pixel and from run to run, so a pixel or an
// entry the loader should have left alone shows when it is touched.
void FillBefore(uint8_t* page, uint8_t* colours, uint8_t seed) {
    for (int i = 0; i < PageSize; ++i) page[i] = uint8_t(i * 7 + seed);
    for (int i = 0; i < 768; ++i) colours[i] = uint8_t(i * 13 + seed + 1);
}

void CheckDac(const uint8_t* colours, const char* path) {
    for (int i = 0; i < 256; ++i) {
        uint8_t rgb[3];
        GetDacEntry(uint8_t(i), rgb[0], rgb[1], rgb[2]);
        for (int c = 0; c < 3; ++c)
            FUZZ_CHECK(rgb[c] == colours[3 * i + c] >> 2, "%s path: DAC entry %d", path, i);
    }
}

void CheckSame(const uint8_t* page, const uint8_t* expected, const uint8_t* colours,
               const uint8_t* expectedColours, const char* path) {
    for (int i = 0; i < PageSize; ++i)
        FUZZ_CHECK(page[i] == expected[i], "%s path: pixel %d (x %d, y %d) is %d, not %d", path, i,
                   i % 320, i / 320, page[i], expected[i]);
    for (int i = 0; i < 768; ++i)
        FUZZ_CHECK(colours[i] == expectedColours[i], "%s path: palette entry %d", path, i / 3);
}

uint8_t expectedPage[PageSize];
uint8_t expectedPalette[768];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint8_t first = data[0];
    const uint16_t count = uint16_t(data[1] | (data[2] & 1) << 8);
    const int16_t page = int16_t((data[2] >> 1) & 3);
    const uint8_t* file = data + 3;
    const size_t fileSize = size - 3;
    const std::string& pictureName = MemoryFile(file, fileSize);

    Script script;
    script.Run([&] {
        OpenVideo();
        uint8_t* memory = PageMemory(page);

        FillBefore(expectedPage, expectedPalette, data[2]);
        const bool loaded =
            ReferenceLoad(file, fileSize, first, count, expectedPage, expectedPalette);

        FillBefore(memory, palette, data[2]);
        LoadPcx(pictureName, page, first, count);
        CheckSame(memory, expectedPage, palette, expectedPalette, "SSE2");
        if (loaded) CheckDac(palette, "SSE2");

        FillBefore(memory, portablePalette, data[2]);
        LoadPcxPortable(pictureName, page, first, count);
        CheckSame(memory, expectedPage, portablePalette, expectedPalette, "portable");
        if (loaded) CheckDac(portablePalette, "portable");
    });
    return 0;
}
