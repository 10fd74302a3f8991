// The checker's verdict for the level editor: the one place the editor's
// check reaches the checker, which plays the level on the scripted machine.
#include "tools/verdict_command.h"

#include <charconv>
#include <cstdio>

#include "levels/level.h"
#include "tools/checker/checker.h"

namespace {

bool RecordFromHex(const std::string& text, uint8_t bytes[LevelRecordSize]) {
    if (text.size() != 2 * size_t(LevelRecordSize)) return false;
    for (size_t i = 0; i < size_t(LevelRecordSize); ++i) {
        const char* pair = text.data() + 2 * i;
        // Two hexadecimal digits, no sign: from_chars stops early on anything else.
        auto [end, error] = std::from_chars(pair, pair + 2, bytes[i], 16);
        if (error != std::errc() || end != pair + 2) return false;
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
    static const char* const outcomes[] = {"ok",      "nothing", "uncleared",
                                           "circles", "hard",    "tight"};
    static const char* const causes[] = {"-", "unhit", "circles", "timeup", "trapped"};
    out << "runs " << report.runs << "\ncleared " << report.cleared << "\nmedian " << median
        << "\nlimit " << report.timeLimit << "\nunhit " << report.neverHit << "\noutcome "
        << outcomes[report.outcome] << " " << causes[report.cause] << " " << report.causeCount
        << "\nverdict " << report.verdict << "\n";
    for (const auto& [column, row] : report.neverHitCells)
        out << "cell " << column << " " << row << "\n";
    // The cells a circling ball bounces off are framed too: one of them must change.
    for (int column = 0; column < FieldColumns; ++column)
        for (int row = 0; row < FieldRows; ++row)
            if (report.orbitCells.met[column][row])
                out << "cell " << column << " " << row + 1 << "\n";
    return 0;
}
