// PCX pictures decoded into a page, and the one palette the pictures share.
#include "display/pcx.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "display/pages.h"
#include "platform/backend.h"
#include "platform/platform.h"

uint8_t palette[768];

void SetDacPalette() {
    for (int i = 0; i < 256; ++i)
        SetDacEntry(static_cast<uint8_t>(i), palette[3 * i] >> 2, palette[3 * i + 1] >> 2,
                    palette[3 * i + 2] >> 2);
}

namespace {

constexpr long HeaderSize = 128;
constexpr long PaletteSize = 768;
constexpr size_t BufferSize = 1000;

void CannotRead(std::string_view fileName) {
    PlatformError("zelvanor: cannot read the picture \"" + std::string(fileName) + "\"");
}

// The pixel stream, read 1000 bytes at a time. Only the bytes a read really
// delivered are handed out; once the file gives no more, Next reports the end.
struct PixelStream {
    std::FILE* file;
    uint8_t buffer[BufferSize];
    size_t used = 0;
    size_t filled = 0;

    bool Next(uint8_t& byte) {
        if (used == filled) {
            filled = std::fread(buffer, 1, BufferSize, file);
            used = 0;
            if (filled == 0) return false;
        }
        byte = buffer[used++];
        return true;
    }
};

// Runs go on across rows: the picture is one stream of 64000 pixels, and a
// run that would pass the page's last pixel is cut there.
void Decode(PixelStream& stream, uint8_t* page, uint8_t firstColour) {
    int32_t offset = 0;
    uint8_t byte;
    while (offset < PageSize && stream.Next(byte)) {
        int32_t count = 1;
        if (byte >= 192) {
            count = byte - 192;
            if (!stream.Next(byte)) return;
        }
        const uint8_t colour = static_cast<uint8_t>(byte + firstColour);
        if (count > PageSize - offset) count = PageSize - offset;
        for (int32_t end = offset + count; offset < end; ++offset) page[offset] = colour;
    }
}

}  // namespace

void LoadPcx(std::string_view fileName, int16_t page, uint8_t firstColour, uint16_t colourCount) {
    std::FILE* file = std::fopen(std::string(fileName).c_str(), "rb");
    if (!file) {
        CannotRead(fileName);
        return;
    }
    // A file too short to hold a header and a palette is no picture at all:
    // nothing is changed.
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size < HeaderSize + PaletteSize || std::fseek(file, size - PaletteSize, SEEK_SET) != 0) {
        std::fclose(file);
        CannotRead(fileName);
        return;
    }
    const size_t entries = std::min<size_t>(colourCount, 256u - firstColour);
    uint8_t filePalette[PaletteSize];
    const size_t read = std::fread(filePalette, 1, entries * 3, file);
    if (read != entries * 3 || std::fseek(file, HeaderSize, SEEK_SET) != 0) {
        std::fclose(file);
        CannotRead(fileName);
        return;
    }
    std::copy(filePalette, filePalette + read, palette + 3 * firstColour);
    SetDacPalette();

    PixelStream stream;
    stream.file = file;
    if (uint8_t* memory = PageMemory(page)) Decode(stream, memory, firstColour);
    std::fclose(file);
}
