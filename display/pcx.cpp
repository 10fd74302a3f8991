// PCX pictures decoded into a page, and the one palette the pictures share.
#include "display/pcx.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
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
// delivered are handed out. A byte not yet decoded is kept at the front when
// the next 1000 are read, so a count byte and its value are always in hand
// together; the buffer's spare bytes make the look-ahead read safe.
struct PixelStream {
    std::FILE* file = nullptr;
    uint8_t buffer[BufferSize + 2] = {};
    const uint8_t* next = buffer;
    const uint8_t* end = buffer;

    // False when the file gave nothing more.
    bool Refill() {
        const size_t left = static_cast<size_t>(end - next);
        std::memmove(buffer, next, left);
        const size_t got = std::fread(buffer + left, 1, BufferSize, file);
        next = buffer;
        end = buffer + left + got;
        return got > 0;
    }
};

// The page as it was before decoding: the fast path writes 16 or 64 pixels
// for every run or single pixel (the pixels that follow overwrite the excess);
// a file that ends early gets those pixels back, so the rest of the page
// stays as it was.
uint8_t pageBefore[PageSize];

// Runs go on across rows: the picture is one stream of 64000 pixels, and a
// run that would pass the page's last pixel is cut there.
void Decode(PixelStream& stream, uint8_t* page, uint8_t firstColour) {
    std::memcpy(pageBefore, page, PageSize);
    uint8_t* out = page;
    uint8_t* const pageEnd = page + PageSize;
    uint8_t* const fastEnd = pageEnd - 64;
    const uint8_t* next = stream.next;
    const uint8_t* end = stream.end;
    while (out < pageEnd) {
        if (end - next < 2) {
            stream.next = next;
            stream.end = end;
            // A fill may bring a single byte: a count byte then needs the next
            // fill for its value before it can be decoded.
            while (stream.end - stream.next < 2 && stream.Refill()) {
            }
            next = stream.next;
            end = stream.end;
            if (next == end) break;
            if (end - next == 1 && *next >= 192) break;  // its value never comes
        }
        // The common case first: a single pixel. Its branch lets the processor
        // run ahead to the next byte without waiting for this one.
        const uint8_t byte = next[0];
        if (byte < 192) {
            *out++ = static_cast<uint8_t>(byte + firstColour);
            ++next;
            continue;
        }
        size_t count = byte - 192u;
        const uint8_t colour = static_cast<uint8_t>(next[1] + firstColour);
        next += 2;
        if (out <= fastEnd) {
            std::memset(out, colour, 16);
            if (count > 16) std::memset(out + 16, colour, 48);
        } else {
            count = std::min<size_t>(count, static_cast<size_t>(pageEnd - out));
            std::memset(out, colour, count);
        }
        out += count;
    }
    if (out < pageEnd) {
        const size_t at = static_cast<size_t>(out - page);
        std::memcpy(out, pageBefore + at, std::min<size_t>(64, PageSize - at));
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
