// Fuzz target: the display settings file, zelvanor.conf, which the player may
// edit by hand. The input is the file's text. What must hold: a refused text
// names a line of it, counted from 1, in a message of one line, and leaves the
// settings as they were; an accepted one gives values in their ranges that
// the written text gives back. Read as a file, the text gives the same, a 0
// byte making it no settings file at all.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "fuzz/memory_file.h"
#include "platform/desktop/settings.h"

namespace {

// Far from the defaults, so that a refused text that changed anything shows.
const DisplaySettings Before{7, true, false, 35, false};

bool InRange(const DisplaySettings& s) {
    return s.scale >= 0 && s.scale <= MaxScale && s.rate >= 0 && s.rate <= MaxRate;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    DisplaySettings settings = Before;
    std::string error;
    const bool accepted = ParseSettings(text, settings, error);
    if (accepted) {
        FUZZ_CHECK(InRange(settings), "scale %d, rate %d accepted", settings.scale, settings.rate);
        DisplaySettings back;
        std::string again;
        FUZZ_CHECK(ParseSettings(SettingsText(settings), back, again) && back == settings,
                   "the written settings read back otherwise: %s", again.c_str());
    } else {
        FUZZ_CHECK(settings == Before, "a refused text changed the settings");
        FUZZ_CHECK(error.rfind("line ", 0) == 0, "the fault names no line: %s", error.c_str());
        const long line = std::strtol(error.c_str() + 5, nullptr, 10);
        const long lines = long(std::count(text.begin(), text.end(), '\n')) + 1;
        FUZZ_CHECK(line >= 1 && line <= lines, "line %ld of %ld lines", line, lines);
        FUZZ_CHECK(error.find('\n') == std::string::npos, "a message of more than one line");
    }

    DisplaySettings read;
    std::string fileError;
    const SettingsState state = ReadSettingsFile(MemoryFile(data, size), read, fileError);
    if (text.find('\0') != std::string_view::npos || !accepted) {
        FUZZ_CHECK(state == SettingsBroken, "a broken file read as %d", int(state));
        FUZZ_CHECK(read == DisplaySettings(), "a broken file's settings are not the defaults");
        FUZZ_CHECK(!fileError.empty() && fileError.find('\n') == std::string::npos,
                   "a broken file's message: \"%s\"", fileError.c_str());
    } else {
        FUZZ_CHECK(state == SettingsRead, "an accepted text read from its file as %d: %s",
                   int(state), fileError.c_str());
        DisplaySettings fromDefaults;
        ParseSettings(text, fromDefaults, error);
        FUZZ_CHECK(read == fromDefaults, "the file reads otherwise than its text");
    }
    return 0;
}
