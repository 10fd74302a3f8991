// PCX pictures decoded into a page, and the one palette the pictures share.
#include "display/pcx.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "display/pages.h"
#include "platform/host_calls.h"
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
// The marker byte before the palette: the pixels end before it.
constexpr long MarkerSize = 1;
constexpr size_t BufferSize = 1000;

#if defined(__SSE2__)
// The fast path decodes 64 stream bytes at a time; it needs them all in hand.
constexpr std::ptrdiff_t ChunkBytes = 64;
#else
constexpr std::ptrdiff_t ChunkBytes = 2;
#endif

void CannotRead(std::string_view fileName) {
    PlatformError("zelvanor: cannot read the picture \"" + std::string(fileName) + "\"");
}

void CutShort(std::string_view fileName) {
    PlatformError("zelvanor: the picture \"" + std::string(fileName) +
                  "\" is cut short; nothing of it is loaded");
}

// The pixel stream, read 1000 bytes at a time from the bytes between the
// header and the palette's marker: what lies past them is never taken for
// pixels. Only the bytes a read really delivered are handed out. The bytes
// not yet decoded (fewer than a chunk) are kept at the front when the next
// 1000 are read, so a count byte and its value are always in hand together.
struct PixelStream {
    std::FILE* file = nullptr;
    size_t unread = 0;  // bytes of the pixel area not read yet
    bool drained = false;
    // Room for the bytes kept from the last fill, and for the chunk path's
    // reads of a whole chunk past the bytes it decodes.
    uint8_t buffer[BufferSize + 2 * ChunkBytes] = {};
    const uint8_t* next = buffer;
    const uint8_t* end = buffer;

    // False when the file gave nothing more.
    bool Refill() {
        if (drained) return false;
        const size_t left = static_cast<size_t>(end - next);
        std::memmove(buffer, next, left);
        const size_t got = std::fread(buffer + left, 1, std::min(BufferSize, unread), file);
        unread -= got;
        next = buffer;
        end = buffer + left + got;
        drained = got == 0;
        return got > 0;
    }
};

// The page as it was before decoding: a picture whose pixels end early gets
// it back whole.
uint8_t pageBefore[PageSize];

#if defined(__SSE2__)
// A chunk holds at most 32 count bytes of 63 pixels, and a run's stores reach
// 64 pixels past its start: the chunk path runs only while the page has room.
constexpr std::ptrdiff_t ChunkRoom = 32 * 63 + 64;

// The count bytes of a chunk that begins at a token: bit i of `high` is set
// when byte i is 192 or more. Such a byte is a count byte unless the byte
// before is a count byte (it is then that count's value), so in each stretch
// of set bits the count bytes are its 1st, 3rd, 5th... Adding the stretch
// starts that sit on even bits carries through exactly those stretches,
// which tells the stretches starting on even bits from those starting on odd
// ones without a loop over the bytes.
inline uint64_t CountBytes(uint64_t high) {
    constexpr uint64_t even = 0x5555555555555555u;
    const uint64_t starts = high & ~(high << 1);
    const uint64_t evenStretches = high & ~(high + (starts & even));
    const uint64_t oddStretches = high & ~evenStretches;
    return (evenStretches & even) | (oddStretches & ~even);
}

// Bytes of 192 or more (unsigned: max(b, 192) == b).
inline uint64_t HighBytes(const uint8_t* at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i limit = _mm_set1_epi8(static_cast<char>(192));
    return static_cast<uint64_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(bytes, limit), bytes)));
}

// Decodes 64-byte chunks while the buffer holds one and the page has room.
// Within a chunk the position of every token is known from the bit masks at
// once, so nothing waits on the byte-to-byte chain and nothing branches on a
// byte's kind: the stretch of single pixels before each count byte is copied
// 16 bytes at a time and each run is stored 32 or 64 pixels wide, the next
// store overwriting the excess.
void DecodeChunks(const uint8_t*& nextByte, const uint8_t* end, uint8_t*& nextPixel,
                  uint8_t* pageEnd, uint8_t firstColour) {
    // Local copies: the pixel stores could otherwise change the pointers as
    // far as the compiler knows, and it would reload them after every store.
    const uint8_t* next = nextByte;
    uint8_t* out = nextPixel;
    const __m128i offset = _mm_set1_epi8(static_cast<char>(firstColour));
    // Copies the single pixels of bytes `from` to `to` of the chunk, 16 at a
    // time: the bytes after them (at most 16 bytes past the chunk, inside the
    // buffer's spare room) are written too and overwritten by what follows. They are read from the
    // buffer itself: a copy staged in a local array would be loaded across its own stores, which
    // stalls.
    const auto copySingles = [&](uint32_t from, uint32_t to) {
        const uint8_t* bytes = next + from;
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi8(first, offset));
        // More than 16 single pixels in a row are rare between count bytes.
        for (uint32_t i = 16; i < to - from; i += 16) {
            const __m128i more = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_add_epi8(more, offset));
        }
    };
    while (end - next >= ChunkBytes && pageEnd - out >= ChunkRoom) {
        uint64_t counts = CountBytes(HighBytes(next) | HighBytes(next + 16) << 16 |
                                     HighBytes(next + 32) << 32 | HighBytes(next + 48) << 48);
        // A count byte in the last place has its value in the next chunk: it
        // starts the next chunk instead.
        const uint32_t used = ChunkBytes - static_cast<uint32_t>(counts >> 63);
        counts &= ~(uint64_t{1} << 63);
        uint32_t from = 0;
        while (counts != 0) {
            const uint32_t at = static_cast<uint32_t>(__builtin_ctzll(counts));
            counts &= counts - 1;
            copySingles(from, at);
            out += at - from;
            // The run's colour in every byte: the multiplication copies the
            // value byte into all 4 bytes of a word in fewer steps than a
            // byte broadcast.
            const uint32_t word = next[at + 1] * 0x01010101u;
            const __m128i colour = _mm_add_epi8(
                _mm_shuffle_epi32(_mm_cvtsi32_si128(static_cast<int>(word)), 0), offset);
            const uint32_t count = next[at] - 192u;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), colour);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), colour);
            // Runs of more than 32 pixels are rare where runs and single
            // pixels mix: this branch is nearly always guessed right.
            if (count > 32) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), colour);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 48), colour);
            }
            out += count;
            from = at + 2;
        }
        copySingles(from, used);
        out += used - from;
        next += used;
    }
    nextByte = next;
    nextPixel = out;
}
#endif

// Runs go on across rows: the picture is one stream of 64000 pixels, and a
// run that would pass the page's last pixel is cut there. False when the
// stream ends first: the page is then as it was.
bool Decode(PixelStream& stream, uint8_t* page, uint8_t firstColour) {
    std::memcpy(pageBefore, page, PageSize);
    uint8_t* out = page;
    uint8_t* const pageEnd = page + PageSize;
    uint8_t* const fastEnd = pageEnd - 64;
    const uint8_t* next = stream.next;
    const uint8_t* end = stream.end;
#if defined(__SSE2__)
    uint8_t pageTail[2 * ChunkRoom];
#endif
    while (out < pageEnd) {
        if (end - next < ChunkBytes) {
            stream.next = next;
            stream.end = end;
            // A fill may bring a single byte: a count byte then needs the next
            // fill for its value before it can be decoded.
            while (stream.end - stream.next < ChunkBytes && stream.Refill()) {
            }
            next = stream.next;
            end = stream.end;
            if (next == end) break;
            if (end - next == 1 && *next >= 192) break;  // its value never comes
        }
#if defined(__SSE2__)
        if (end - next >= ChunkBytes) {
            if (pageEnd - out >= ChunkRoom) {
                DecodeChunks(next, end, out, pageEnd, firstColour);
                continue;
            }
            // Near the page's end the chunks are decoded into a scratch area,
            // and only the pixels that fit on the page are copied there.
            uint8_t* tailOut = pageTail;
            DecodeChunks(next, end, tailOut, pageTail + sizeof pageTail, firstColour);
            const size_t fit = std::min<size_t>(static_cast<size_t>(tailOut - pageTail),
                                                static_cast<size_t>(pageEnd - out));
            std::memcpy(out, pageTail, fit);
            out += fit;
            continue;
        }
#endif
        // One token at a time: the file's last bytes (every byte where SSE2
        // is missing). The common case first: a single pixel. Its branch lets
        // the processor run ahead to the next byte without waiting for this.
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
        std::memcpy(page, pageBefore, PageSize);
        return false;
    }
    return true;
}

}  // namespace

void LoadPcx(std::string_view fileName, int16_t page, uint8_t firstColour, uint16_t colourCount) {
    NoteDataRead(fileName);
    uint8_t* memory = PageMemory(page);
    if (!memory) return;
    std::FILE* file = std::fopen(std::string(fileName).c_str(), "rb");
    if (!file) {
        CannotRead(fileName);
        return;
    }
    // A picture fits in one system read instead of sixteen.
    static char fileBuffer[1 << 16];
    std::setvbuf(file, fileBuffer, _IOFBF, sizeof fileBuffer);
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size < 0 || std::fseek(file, HeaderSize, SEEK_SET) != 0) {
        std::fclose(file);
        CannotRead(fileName);
        return;
    }
    // The pixels first: a file cut short (its pixels running into the last
    // 769 bytes, which would then be taken for a palette) changes nothing.
    PixelStream stream;
    stream.file = file;
    stream.unread = static_cast<size_t>(std::max(0L, size - HeaderSize - MarkerSize - PaletteSize));
    if (!Decode(stream, memory, firstColour)) {
        std::fclose(file);
        CutShort(fileName);
        return;
    }
    const size_t entries = std::min<size_t>(colourCount, 256u - firstColour);
    uint8_t filePalette[PaletteSize];
    if (std::fseek(file, size - PaletteSize, SEEK_SET) != 0 ||
        std::fread(filePalette, 1, entries * 3, file) != entries * 3) {
        std::memcpy(memory, pageBefore, PageSize);
        std::fclose(file);
        CannotRead(fileName);
        return;
    }
    std::fclose(file);
    std::copy(filePalette, filePalette + entries * 3, palette + 3 * firstColour);
    // Nothing is shown between the pixels and the colours: the picture
    // appears with its own colours at the next frame.
    SetDacPalette();
}
