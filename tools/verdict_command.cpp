// The checker's verdict for the level editor: the one place the editor's
// check reaches the checker, which plays the level on the scripted machine.
#include "tools/verdict_command.h"

#include <cstdio>

#include "levels/level.h"
#include "tools/checker/checker.h"

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool RecordFromHex(const std::string& text, uint8_t bytes[LevelRecordSize]) {
    if (text.size() != 2 * size_t(LevelRecordSize)) return false;
    for (size_t i = 0; i < size_t(LevelRecordSize); ++i) {
        int high = HexDigit(text[2 * i]), low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        bytes[i] = uint8_t(high * 16 + low);
    }
    return true;
}

}  // namespace

int VerdictCommand(const std::vector<std::string>& arguments, std::ostream& out,
                   std::ostream& err) {
    uint8_t bytes[LevelRecordSize];
    if (arguments.size() != 1 || !RecordFromHex(arguments[0], bytes)) {
        err << "zelvanor-levels verdict: the level's " << LevelRecordSize
            << " bytes in hexadecimal are expected\n";
        return 2;
    }
    LevelRecord level;
    LevelFromBytes(bytes, level);
    const LevelReport report = CheckLevel(level, CheckSettings{});

    char median[32] = "-";
    if (report.cleared > 0) std::snprintf(median, sizeof median, "%.1f", report.medianSeconds);
    out << "runs " << report.runs << "\ncleared " << report.cleared << "\nmedian " << median
        << "\nlimit " << report.timeLimit << "\nunhit " << report.neverHit << "\nverdict "
        << report.verdict << "\n";
    for (const auto& [column, row] : report.neverHitCells)
        out << "cell " << column << " " << row << "\n";
    return 0;
}
