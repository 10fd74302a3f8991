// Fuzz target: the level text parser. Whatever it accepts must round-trip:
// build, show, build gives the same bytes, and the shown text shows again the
// same. Whatever it refuses must name a line of the text, counted from 1.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "levels/level.h"
#include "tools/levels_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    LevelRecord level;
    TextError error;
    if (!LevelFromText(text, level, error)) {
        const int lines = int(std::count(text.begin(), text.end(), '\n')) + 1;
        FUZZ_CHECK(error.line >= 1 && error.line <= lines, "line %d of %d lines", error.line,
                   lines);
        FUZZ_CHECK(!error.message.empty(), "a fault without a message");
        FormatTextError("level.txt", error);
        return 0;
    }
    FUZZ_CHECK(level.nameLength <= LevelNameLength, "name length %d", level.nameLength);
    FUZZ_CHECK(level.timeLimit >= MinTimeLimit && level.timeLimit <= MaxTimeLimit, "time %d",
               level.timeLimit);
    uint8_t built[LevelRecordSize];
    LevelToBytes(level, built);

    std::string shown;
    std::vector<std::string> warnings;
    FUZZ_CHECK(LevelToText(level, shown, warnings), "an accepted level cannot be shown");
    FUZZ_CHECK(warnings.empty(), "an accepted level shows with a warning: %s",
               warnings.front().c_str());

    LevelRecord back;
    FUZZ_CHECK(LevelFromText(shown, back, error), "the shown text does not build: line %d: %s",
               error.line, error.message.c_str());
    uint8_t rebuilt[LevelRecordSize];
    LevelToBytes(back, rebuilt);
    FUZZ_CHECK(std::memcmp(built, rebuilt, LevelRecordSize) == 0,
               "build, show, build gives other bytes");

    std::string again;
    FUZZ_CHECK(LevelToText(back, again, warnings) && again == shown,
               "the shown text shows again differently");
    return 0;
}
