// The PCX loader: run-length decoding across rows and buffer refills, the
// colour offset, the palette ranges it loads, and files that are missing or cut short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "display/pages.h"
#include "display/pcx.h"
#include "platform/script/script.h"
#include "tests/support/support.h"

namespace {

// Runs of 63 pixels of `value` up to `pixels` pixels, then single bytes.
std::vector<uint8_t> Filler(int pixels, uint8_t value) {
    std::vector<uint8_t> stream;
    for (; pixels >= 63; pixels -= 63) stream.insert(stream.end(), {255, value});
    for (; pixels > 0; --pixels) stream.push_back(value);
    return stream;
}

// How many pixels a stream of whole tokens gives.
int StreamPixels(const std::vector<uint8_t>& stream) {
    int pixels = 0;
    for (size_t at = 0; at < stream.size(); ++at) {
        if (stream[at] >= 192) {
            pixels += stream[at] - 192;
            ++at;
        } else {
            ++pixels;
        }
    }
    return pixels;
}

// A picture file as the loader sees it: a header it skips, the pixel stream
// (made up to 64000 pixels with pixels of 0), the marker and a palette whose
// entry i is (i, 255 - i, i / 2).
std::vector<uint8_t> PictureFile(const std::vector<uint8_t>& stream) {
    std::vector<uint8_t> file(128, 0xEE);
    file.insert(file.end(), stream.begin(), stream.end());
    const std::vector<uint8_t> rest = Filler(std::max(0, PageSize - StreamPixels(stream)), 0);
    file.insert(file.end(), rest.begin(), rest.end());
    file.push_back(12);
    for (int i = 0; i < 256; ++i) {
        file.push_back(static_cast<uint8_t>(i));
        file.push_back(static_cast<uint8_t>(255 - i));
        file.push_back(static_cast<uint8_t>(i / 2));
    }
    return file;
}

// A scratch directory and a machine whose page 3 and palette hold known values.
struct Loader : ::testing::Test {
    TempDir dir;
    Script script;
    void SetUp() override {
        script.Run([] { OpenVideo(); });
        std::memset(PageMemory(3), 99, PageSize);
        std::memset(palette, 77, sizeof palette);
    }
    void TearDown() override { CloseVideo(); }
    void Load(const std::vector<uint8_t>& file, uint8_t first, uint16_t count) {
        WriteFileBytes("pic.pcx", file);
        LoadPcx("pic.pcx", 3, first, count);
    }
    static uint8_t At(int offset) { return PageMemory(3)[offset]; }
};

}  // namespace

TEST_F(Loader, CountBytesRunsAndSingles) {
    struct Case {
        const char* name;
        std::vector<uint8_t> stream;
        uint8_t first;
        // The page's first pixels after the load; the stream's end is
        // followed by pixels of 0.
        std::vector<uint8_t> pixels;
    };
    const std::vector<Case> cases = {
        {"193 7 is one pixel", {193, 7, 1}, 0, {7, 1, 0}},
        {"192 7 is no pixel", {192, 7, 4, 5}, 0, {4, 5, 0}},
        {"191 is a single pixel", {191, 2}, 0, {191, 2, 0}},
        {"the first colour is added", {193, 7, 191}, 40, {47, 231, 40}},
        {"and wraps at 256", {193, 230, 193, 216, 193, 255}, 40, {14, 0, 39}},
        {"63 pixels", {255, 7, 1}, 0, std::vector<uint8_t>(63, 7)},
    };
    for (const Case& c : cases) {
        std::memset(PageMemory(3), 99, PageSize);
        Load(PictureFile(c.stream), c.first, 216);
        for (size_t i = 0; i < c.pixels.size(); ++i)
            EXPECT_EQ(At(i), c.pixels[i]) << c.name << " " << i;
    }
    Load(PictureFile({255, 7, 1}), 0, 216);
    EXPECT_EQ(At(63), 1);
}

// The stream's last bytes, fewer than the fast path takes at once, are
// decoded one token at a time: by the same rule as the rest.
TEST_F(Loader, TheStreamsLastBytesFollowTheSameRule) {
    struct Case {
        const char* name;
        std::vector<uint8_t> tail;
        std::vector<uint8_t> lastPixels;  // the page's last pixels
    };
    const std::vector<Case> cases = {
        {"192 7 is no pixel", {192, 7, 4, 5}, {0, 4, 5}},
        {"193 7 is one pixel", {193, 7, 1}, {0, 7, 1}},
        {"191 is a single pixel", {191, 2}, {0, 191, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int tailPixels = int(c.lastPixels.size()) - 1;
        std::vector<uint8_t> stream = Filler(PageSize - tailPixels, 0);
        stream.insert(stream.end(), c.tail.begin(), c.tail.end());
        std::memset(PageMemory(3), 99, PageSize);
        Load(PictureFile(stream), 0, 216);
        for (size_t i = 0; i < c.lastPixels.size(); ++i)
            EXPECT_EQ(At(PageSize - int(c.lastPixels.size()) + int(i)), c.lastPixels[i]) << i;
    }
}

TEST_F(Loader, RunsContinueOnTheNextRowAndStopAtThePageEnd) {
    auto stream = Filler(318, 1);
    stream.insert(stream.end(), {197, 8, 2});
    Load(PictureFile(stream), 0, 40);
    EXPECT_EQ(At(317), 1);
    EXPECT_EQ(At(318), 8);
    EXPECT_EQ(At(319), 8);
    EXPECT_EQ(At(320), 8);
    EXPECT_EQ(At(322), 8);
    EXPECT_EQ(At(323), 2);

    stream = Filler(63998, 3);
    stream.insert(stream.end(), {202, 9, 202, 4});
    Load(PictureFile(stream), 0, 40);
    EXPECT_EQ(At(63997), 3);
    EXPECT_EQ(At(63998), 9);
    EXPECT_EQ(At(63999), 9);
}

TEST_F(Loader, ACountByteEndingABufferTakesItsValueFromTheNextFill) {
    // 999 single bytes, then the count byte as the 1000th byte of the first
    // fill; its value byte is the first byte of the second fill.
    std::vector<uint8_t> stream;
    for (int i = 0; i < 999; ++i) stream.push_back(static_cast<uint8_t>(i % 150));
    stream.insert(stream.end(), {195, 9, 5});
    // And again at the end of the second fill.
    for (int i = 0; i < 997; ++i) stream.push_back(6);
    stream.insert(stream.end(), {194, 11, 12});
    Load(PictureFile(stream), 0, 40);
    EXPECT_EQ(At(998), 998 % 150);
    EXPECT_EQ(At(999), 9);
    EXPECT_EQ(At(1001), 9);
    EXPECT_EQ(At(1002), 5);
    EXPECT_EQ(At(1003 + 996), 6);
    EXPECT_EQ(At(2000), 11);
    EXPECT_EQ(At(2001), 11);
    EXPECT_EQ(At(2002), 12);
}

TEST_F(Loader, PaletteRangesAndTheColourTable) {
    struct Case {
        uint8_t first;
        uint16_t count;
    };
    const Case cases[] = {{0, 40}, {40, 216}, {0, 255}, {0, 256}, {100, 1}};
    for (const Case& c : cases) {
        std::memset(palette, 77, sizeof palette);
        Load(PictureFile({}), c.first, c.count);
        for (int entry = 0; entry < 256; ++entry) {
            bool loaded = entry >= c.first && entry < c.first + c.count;
            int fileEntry = entry - c.first;
            EXPECT_EQ(palette[3 * entry], loaded ? fileEntry : 77) << entry;
            EXPECT_EQ(palette[3 * entry + 1], loaded ? 255 - fileEntry : 77) << entry;
            uint8_t r, g, b;
            GetDacEntry(static_cast<uint8_t>(entry), r, g, b);
            EXPECT_EQ(r, palette[3 * entry] >> 2) << "every entry is sent, 6 bits each";
            EXPECT_EQ(b, palette[3 * entry + 2] >> 2);
        }
    }
}

TEST_F(Loader, UnreadableFilesChangeNothingAndNameTheFile) {
    std::vector<uint8_t> page(PageMemory(3), PageMemory(3) + PageSize);
    std::vector<uint8_t> colours(palette, palette + 768);
    Script run;
    run.Run([] {
        LoadPcx("absent.pcx", 3, 0, 255);
        WriteFileBytes("short.pcx", std::vector<uint8_t>(500, 1));
        LoadPcx("short.pcx", 3, 0, 255);
    });
    EXPECT_EQ(std::vector<uint8_t>(PageMemory(3), PageMemory(3) + PageSize), page);
    EXPECT_EQ(std::vector<uint8_t>(palette, palette + 768), colours);
    EXPECT_NE(run.errorOutput.find("\"absent.pcx\""), std::string::npos) << run.errorOutput;
    EXPECT_NE(run.errorOutput.find("\"short.pcx\""), std::string::npos) << run.errorOutput;
}

// A file cut short would hand its last pixels to the palette: nothing of it
// is taken, and one line names it. Bytes between the picture's end and the
// marker are no fault.
TEST_F(Loader, ACutPictureChangesNothing) {
    const std::vector<uint8_t> whole = PictureFile(Filler(PageSize, 5));
    const size_t pixelsEnd = whole.size() - 769;
    auto cut = [&](size_t size) {
        return std::vector<uint8_t>(whole.begin(), whole.begin() + size);
    };
    // The pixels stop after 65: the marker and the palette follow at once.
    std::vector<uint8_t> early(128, 0);
    early.insert(early.end(), {255, 5, 5, 5, 12});
    early.insert(early.end(), 768, 3);
    std::vector<uint8_t> padded(whole.begin(), whole.begin() + pixelsEnd);
    padded.insert(padded.end(), 300, 9);
    padded.insert(padded.end(), whole.end() - 769, whole.end());
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        bool loads;
    };
    const Case cases[] = {
        {"whole", whole, true},
        {"bytes between the picture and the marker", padded, true},
        {"cut in the middle of its pixels", cut(128 + (pixelsEnd - 128) / 2), false},
        {"cut where its pixels end", cut(pixelsEnd), false},
        {"without the palette's last byte", cut(whole.size() - 1), false},
        {"too few pixels before the palette", early, false},
        {"the header alone", cut(128), false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(PageMemory(3), 99, PageSize);
        std::memset(palette, 77, sizeof palette);
        Script run;
        uint8_t red = 0, green = 0, blue = 0;
        run.Run([&] {
            SetDacPalette();
            Load(c.file, 0, 40);
            GetDacEntry(39, red, green, blue);
        });
        const std::vector<uint8_t> page(PageMemory(3), PageMemory(3) + PageSize);
        EXPECT_EQ(page, std::vector<uint8_t>(PageSize, c.loads ? 5 : 99));
        EXPECT_EQ(palette[3 * 39], c.loads ? 39 : 77);
        EXPECT_EQ(palette[3 * 40], 77);
        EXPECT_EQ(red, (c.loads ? 39 : 77) >> 2) << "the colour table as the palette";
        if (c.loads) {
            EXPECT_EQ(run.errorOutput, "");
        } else {
            EXPECT_EQ(run.errorOutput,
                      "zelvanor: the picture \"pic.pcx\" is cut short; nothing of it is loaded\n");
        }
    }
}

TEST_F(Loader, APictureWrittenByThePictureWriterLoadsBack) {
    std::vector<uint8_t> pixels(PageSize), colours(768);
    uint32_t state = 12345;
    for (int i = 0; i < PageSize; ++i) {
        state = state * 1103515245 + 12345;
        // Long runs and random bytes, values >= 192 included.
        pixels[i] =
            (i / 97) % 3 == 0 ? static_cast<uint8_t>(state >> 24) : static_cast<uint8_t>(i / 700);
    }
    for (int i = 0; i < 768; ++i) colours[i] = static_cast<uint8_t>(i * 5);
    WritePcx("sheet.pcx", pixels.data(), colours.data());
    LoadPcx("sheet.pcx", 3, 0, 256);
    EXPECT_EQ(std::vector<uint8_t>(PageMemory(3), PageMemory(3) + PageSize), pixels);
    EXPECT_EQ(std::vector<uint8_t>(palette, palette + 768), colours);
}

namespace {

// The decoding rule taken byte by byte from offset 128 up to the marker, the
// file's 769th byte from the end: a byte of 192 or more is a count (minus 192)
// followed by its value, any other byte one pixel; runs go on across rows and
// stop at the page's end. A stream that ends before the page is full (a count
// byte whose value lies past the end included) leaves the page as it was.
std::vector<uint8_t> Decoded(const std::vector<uint8_t>& file, const std::vector<uint8_t>& before,
                             uint8_t first, bool& whole) {
    const size_t end = file.size() >= 128 + 769 ? file.size() - 769 : 128;
    std::vector<uint8_t> page = before;
    size_t at = 128;
    int out = 0;
    while (out < PageSize && at < end) {
        const uint8_t byte = file[at++];
        int count = 1;
        uint8_t value = byte;
        if (byte >= 192) {
            if (at == end) break;
            count = byte - 192;
            value = file[at++];
        }
        for (; count > 0 && out < PageSize; --count)
            page[out++] = static_cast<uint8_t>(value + first);
    }
    whole = out == PageSize;
    return whole ? page : before;
}

// Random pixel streams: single bytes, runs of every length 0 to 63 (so many
// cross a row's end), values of 192 and more inside runs, and enough pixels
// to pass the page's end.
std::vector<uint8_t> RandomStream(uint32_t seed) {
    std::vector<uint8_t> stream;
    int pixels = 0;
    while (pixels < PageSize + 200) {
        seed = seed * 1103515245 + 12345;
        const uint8_t byte = static_cast<uint8_t>(seed >> 24);
        const uint8_t value = static_cast<uint8_t>(seed >> 16);
        if (byte >= 192) {
            stream.insert(stream.end(), {byte, value});
            pixels += byte - 192;
        } else {
            stream.push_back(byte);
            ++pixels;
        }
    }
    return stream;
}

// Streams where `countShare` percent of the tokens are count bytes, mostly
// short runs whose value is 192 or more, so that long chains of bytes of 192
// or more (odd and even, count or value) fall at every place of a 64-byte
// block and of a 1000-byte fill; the single pixels come in stretches of 1 to
// 40 bytes.
std::vector<uint8_t> ChainStream(uint32_t seed, uint32_t countShare) {
    std::vector<uint8_t> stream;
    int pixels = 0;
    const auto random = [&seed] {
        seed = seed * 1103515245 + 12345;
        return seed >> 8;
    };
    while (pixels < PageSize + 200) {
        if (random() % 100 < countShare) {
            const uint8_t count =
                static_cast<uint8_t>(random() % 8 == 0 ? random() % 64 : random() % 4);
            const uint8_t value =
                static_cast<uint8_t>(random() % 4 == 0 ? random() : 192 + random() % 64);
            stream.insert(stream.end(), {static_cast<uint8_t>(192 + count), value});
            pixels += count;
        } else {
            for (uint32_t n = 1 + random() % 40; n > 0; --n, ++pixels)
                stream.push_back(static_cast<uint8_t>(random() % 192));
        }
    }
    return stream;
}

}  // namespace

TEST_F(Loader, DecodesEveryStreamAsTheByteByByteRule) {
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        uint8_t first;
    };
    std::vector<Case> cases;
    for (uint32_t seed = 1; seed <= 6; ++seed)
        cases.push_back({"whole picture", PictureFile(RandomStream(seed)), uint8_t(seed * 40)});
    // Whole pictures whose pixel bytes end 0 to 70 bytes before the marker,
    // their last tokens decoded with fewer than a block's bytes in hand.
    for (size_t junk = 0; junk <= 70; ++junk) {
        std::vector<uint8_t> stream = ChainStream(3, 50);
        stream.resize(stream.size() + junk, 200);
        cases.push_back({"whole picture with bytes before the marker", PictureFile(stream), 7});
    }
    // Files cut inside the pixel data, their last byte a count byte whose
    // value never comes, at several places of a 1000-byte fill.
    for (size_t cut : {1001u, 1500u, 2001u}) {
        std::vector<uint8_t> file(128, 0);
        const std::vector<uint8_t> stream = RandomStream(static_cast<uint32_t>(cut));
        file.insert(file.end(), stream.begin(), stream.begin() + cut);
        file.back() = 200;
        cases.push_back({"cut after a count byte", file, 40});
    }
    // Only single bytes up to the cut, then a count byte alone in the next fill.
    std::vector<uint8_t> singles(128, 0);
    singles.insert(singles.end(), 1000, 5);
    singles.push_back(200);
    cases.push_back({"a count byte alone at the file's end", singles, 0});

    for (uint32_t share : {0u, 10u, 50u, 90u, 100u})
        cases.push_back({"chains of bytes of 192 or more", PictureFile(ChainStream(share, share)),
                         uint8_t(share + 100)});
    // The same streams cut at every place around the end of the first and
    // of the second fill.
    for (uint32_t share : {50u, 100u})
        for (size_t cut = 960; cut < 1045; ++cut)
            for (size_t fills : {0u, 1000u}) {
                std::vector<uint8_t> file(128, 0);
                const std::vector<uint8_t> stream = ChainStream(share + 7, share);
                file.insert(file.end(), stream.begin(), stream.begin() + cut + fills);
                cases.push_back({"a chain cut near a fill's end", file, 3});
            }

    // Streams that end in the page's last 2000 pixels or so.
    for (size_t dropped : {40u, 300u, 700u}) {
        std::vector<uint8_t> file(128, 0);
        const std::vector<uint8_t> stream = ChainStream(11, 50);
        file.insert(file.end(), stream.begin(), stream.end() - dropped);
        cases.push_back({"a stream ending near the page's end", file, 1});
    }

    for (const Case& c : cases) {
        std::memset(PageMemory(3), 99, PageSize);
        std::memset(palette, 77, sizeof palette);
        const std::vector<uint8_t> before(PageMemory(3), PageMemory(3) + PageSize);
        Script run;  // takes the line a cut file writes
        run.Run([&] { Load(c.file, c.first, 1); });
        bool whole = false;
        const std::vector<uint8_t> expected = Decoded(c.file, before, c.first, whole);
        SCOPED_TRACE(std::string(c.name) + ", file of " + std::to_string(c.file.size()) + " bytes");
        EXPECT_EQ(std::vector<uint8_t>(PageMemory(3), PageMemory(3) + PageSize), expected);
        // Only a whole picture gives its colours (the file's entry 0 is black).
        EXPECT_EQ(palette[3 * c.first], whole ? 0 : 77);
        EXPECT_EQ(run.errorOutput.empty(), whole);
    }
}
