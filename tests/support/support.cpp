// Helpers for every test: texts read back from pages, a scratch directory,
// and writers of PCX pictures and plain files.
#include "tests/support/support.h"

#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "display/font.h"
#include "platform/platform.h"

namespace {

// The bounds check lets callers read cells that hang over an edge or lie wholly outside the page.
uint8_t PixelAt(const uint8_t* page, int x, int y) {
    if (x < 0 || x >= 320 || y < 0 || y >= 200) return 0;
    return page[x + 320 * y];
}

// The glyph number of the cell at (left, top), 0 for a blank cell, -1 for no glyph.
int ReadCell(const uint8_t* page, int left, int top) {
    uint8_t cells[25];
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) cells[5 * r + c] = PixelAt(page, left + c, top + r) ? 1 : 0;
    // Glyphs are tried in number order, so the lowest matching number wins. Pixels were reduced to
    // 0 or 1 above, so the colour of the text doesn't matter.
    for (int glyph = 0; glyph < 45; ++glyph) {
        bool same = true;
        for (int i = 0; i < 25 && same; ++i) same = cells[i] == fontGlyphs[25 * glyph + i];
        if (same) return glyph;
    }
    return -1;
}

}  // namespace

std::string ReadScreenText(const uint8_t* page, int x, int y, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        // The five columns of a glyph start one pixel right of and below the text position, and
        // the sixth column is a gap that is not read. With x = 10, the third character (i = 2)
        // covers columns 23 to 27.
        int glyph = ReadCell(page, x + 6 * i + 1, y + 1);
        // Glyph 0 is the blank, so glyph 1 stands at glyphOrder[0].
        text.push_back(glyph < 0 ? '#' : glyph == 0 ? ' ' : glyphOrder[glyph - 1]);
    }
    return text;
}

bool PageHasText(const uint8_t* page, std::string_view text) {
    // This also keeps text[0] below from being read on an empty text.
    if (text.empty()) return true;
    const int count = static_cast<int>(text.size());
    // Both scans start at -1 because glyphs sit one pixel in: text at -1 has its first glyph at
    // column or row 0.
    for (int y = -1; y < 200; ++y)
        for (int x = -1; x < 320; ++x) {
            // Cheap first test before reading the whole text.
            int first = ReadCell(page, x + 1, y + 1);
            if (first < 0 || first != GlyphNumber(text[0])) continue;
            if (ReadScreenText(page, x, y, count) == text) return true;
        }
    return false;
}

TempDir::TempDir() {
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer)) throw std::runtime_error("getcwd failed");
    previous = buffer;
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zelvanor-test-XXXXXX").string();
    // mkdtemp replaces the X's inside the pattern's own buffer, so path can only be taken from it
    // afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
    if (chdir(path.c_str()) != 0) throw std::runtime_error("chdir failed");
}

TempDir::~TempDir() {
    // The process has to leave the directory before it is removed; if it can't go back, the
    // directory stays.
    if (chdir(previous.c_str()) != 0) return;
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path, ignored);
}

std::vector<uint8_t> EncodePcx(const uint8_t* pixels, const uint8_t* palette) {
    std::vector<uint8_t> file(128, 0);
    file[0] = 10;  // manufacturer
    file[1] = 5;   // version: 256 colours
    file[2] = 1;   // run-length encoding
    file[3] = 8;   // bits per pixel
    // Low byte first: 319 is stored as 63, 1.
    auto put16 = [&](size_t at, uint16_t value) {
        file[at] = value & 0xFF;
        file[at + 1] = value >> 8;
    };
    put16(8, 319);   // x max
    put16(10, 199);  // y max
    put16(12, 320);  // dpi
    put16(14, 200);
    file[65] = 1;    // planes
    put16(66, 320);  // bytes per line
    put16(68, 1);    // colour palette
    for (int y = 0; y < 200; ++y) {
        const uint8_t* row = pixels + 320 * y;
        for (int x = 0; x < 320;) {
            int run = 1;
            while (x + run < 320 && run < 63 && row[x + run] == row[x]) ++run;
            // Bytes from 192 up mark a count, so even a single pixel of such a colour needs one:
            // 200 alone is written 193, 200, while 5 alone is just 5.
            if (run > 1 || row[x] >= 192) file.push_back(static_cast<uint8_t>(192 + run));
            file.push_back(row[x]);
            x += run;
        }
    }
    file.push_back(12);
    file.insert(file.end(), palette, palette + 768);
    return file;
}

void WritePcx(const std::string& path, const uint8_t* pixels, const uint8_t* palette) {
    WriteFileBytes(path, EncodePcx(pixels, palette));
}

void WriteBlankSpriteSheet() {
    std::vector<uint8_t> pixels(64000, 0), colours(768, 0);
    WritePcx("briks.pcx", pixels.data(), colours.data());
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A failed open is caught here too, as writing to a failed stream leaves it failed.
    if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
    WriteFileBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::map<std::string, std::vector<uint8_t>> FilesHere() {
    std::map<std::string, std::vector<uint8_t>> files;
    // Keys start with "./" and use forward slashes. Directories get no entry, so an empty one goes
    // unnoticed.
    for (const auto& entry : std::filesystem::recursive_directory_iterator("."))
        if (entry.is_regular_file())
            files[entry.path().generic_string()] = ReadFileBytes(entry.path().string());
    return files;
}

std::string ReadFileText(const std::string& path) {
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    return {bytes.begin(), bytes.end()};
}

bool FileExists(const std::string& path) {
    std::error_code ignored;
    // An error while looking counts as absent instead of throwing.
    return std::filesystem::exists(path, ignored);
}

std::string OutputOfHelper(int passes) {
    std::string output;
    // The helper is asked before each sleep, so one that has already ended costs no wait. With 200
    // passes the sleeps add up to at least a second. The result doesn't tell whether the helper
    // ended or the passes ran out.
    for (int pass = 0; pass < passes && !HelperEnded(output); ++pass)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return output;
}
