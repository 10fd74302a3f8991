// Answers the browser test's questions about a picture read back from a web
// page's canvas (320x200, 4 bytes a pixel: red, green, blue, alpha), by the
// same readers the other tests use on page 0. Exit 0: yes, 1: no, 2: misuse.
//   zelvanor-canvas-check text PICTURE TEXT
//       TEXT is drawn in the game's font, in one colour, somewhere on the picture.
//   zelvanor-canvas-check picture PICTURE PCX FIRST LAST
//       rows FIRST to LAST show the PCX file through its own palette, as the
//       title loads it (colours 0 to 254), at least 99 pixels in 100.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "display/pcx.h"
#include "platform/script/script.h"
#include "tests/support/support.h"

namespace {

constexpr int Pixels = 320 * 200;
constexpr int16_t PageScreen = 0;

uint32_t Rgb(const std::vector<uint8_t>& picture, int i) {
    return uint32_t(picture[4 * i]) << 16 | uint32_t(picture[4 * i + 1]) << 8 | picture[4 * i + 2];
}

bool HasText(const std::vector<uint8_t>& picture, const std::string& text) {
    // The text's colour is not known: each colour of the picture in turn is ink.
    std::set<uint32_t> colours;
    for (int i = 0; i < Pixels; ++i) colours.insert(Rgb(picture, i));
    std::vector<uint8_t> ink(Pixels);
    for (uint32_t colour : colours) {
        for (int i = 0; i < Pixels; ++i) ink[i] = Rgb(picture, i) == colour ? 1 : 0;
        if (PageHasText(ink.data(), text)) return true;
    }
    return false;
}

bool ShowsPicture(const std::vector<uint8_t>& picture, const std::string& pcx, int first,
                  int last) {
    Script script;
    script.Run([&] { LoadPcx(pcx, PageScreen, 0, 255); });
    auto expand = [](uint8_t value) { return uint32_t((value << 2) | (value >> 4)); };
    int same = 0, total = 0;
    for (int y = first; y <= last; ++y)
        for (int x = 0; x < 320; ++x) {
            int i = x + 320 * y;
            uint8_t r, g, b;
            script.Dac(script.Screen()[i], r, g, b);
            same += Rgb(picture, i) == (expand(r) << 16 | expand(g) << 8 | expand(b));
            ++total;
        }
    std::printf("%d of %d pixels as in %s\n", same, total, pcx.c_str());
    return total > 0 && same * 100 >= total * 99;
}

}  // namespace

int main(int argc, char** argv) {
    std::string question = argc > 1 ? argv[1] : "";
    if ((question != "text" || argc != 4) && (question != "picture" || argc != 6)) {
        std::fprintf(stderr, "usage: %s text PICTURE TEXT | picture PICTURE PCX FIRST LAST\n",
                     argv[0]);
        return 2;
    }
    std::vector<uint8_t> picture = ReadFileBytes(argv[2]);
    if (picture.size() != 4 * Pixels) {
        std::fprintf(stderr, "%s: %s is not a 320x200 RGBA picture\n", argv[0], argv[2]);
        return 2;
    }
    if (question == "text") return HasText(picture, argv[3]) ? 0 : 1;
    int first = std::atoi(argv[4]), last = std::atoi(argv[5]);
    if (first < 0 || last > 199 || first > last) return 2;
    return ShowsPicture(picture, argv[3], first, last) ? 0 : 1;
}
