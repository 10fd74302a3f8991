// Screenshots: page 0 through the colour table, saved as the first free numbered PNG.
#include "platform/desktop/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files/png.h"
#include "platform/files/save_whole.h"

std::vector<uint8_t> EncodePng(const uint8_t* page, const uint8_t rgb[768]) {
    std::vector<uint8_t> pixels;
    pixels.reserve(64000 * 3);
    for (int i = 0; i < 64000; ++i)
        pixels.insert(pixels.end(), rgb + 3 * page[i], rgb + 3 * page[i] + 3);
    return EncodePngPixels(320, 200, 3, pixels.data());
}

namespace {

// The DOS numbers the programs give their file errors: a missing directory is
// "path not found", a full disk or a failed write "write fault".
std::string Failure(const SaveFailure& failure, const std::string& name) {
    const int error = failure.error;
    const int number = failure.stage == SaveWriting || error == ENOSPC ? 101
                       : error == ENOENT || error == ENOTDIR           ? 3
                                                                       : 5;
    return "error " + std::to_string(number) + " " +
           (failure.stage == SaveWriting ? "writing" : "creating") + " \"" + name +
           "\": " + std::strerror(error);
}

}  // namespace

std::string WriteScreenshot(const uint8_t* page, const uint8_t rgb[768], std::string& error) {
    std::vector<uint8_t> png = EncodePng(page, rgb);
    // Saved whole, then given the first free number: a screenshot cut short
    // by a full disk or a killed program never shows under a screenshot's
    // name, and an earlier one, even one made meanwhile, is never replaced.
    // Every screenshot starts as the first name's temporary, so the next one
    // finds what a killed one left.
    WholeSave save;
    SaveFailure failure;
    char name[32] = "zelvanor-000.png";
    if (!SaveBegin(save, name, SaveExclusive, failure)) {
        error = Failure(failure, name);
        return {};
    }
    SaveWrite(save, png.data(), png.size());
    for (int number = 0; number < 1000; ++number) {
        std::snprintf(name, sizeof name, "zelvanor-%03d.png", number);
        switch (SavePutAs(save, name, failure)) {
            case SavePlaced:
                return name;
            case SaveNameTaken:
                continue;
            case SaveFailed:
                error = Failure(failure, name);
                return {};
        }
    }
    SaveAbandon(save);
    error = "no free screenshot name (zelvanor-000.png to zelvanor-999.png all exist)";
    return {};
}
