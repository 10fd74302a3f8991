// Reading and writing the text form of a level: one line a field, then the
// grid, one character a cell, '.' for an empty cell.
#include "tools/levels_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

// Characters a legend may give to wall kinds: every printable character that
// has no meaning of its own ('#' starts a comment, '.' is the empty cell).
constexpr std::string_view legendPool = "MNOPQRSTUVWXYZ!\"$%&'()*+,-/:;<=>?@[\\]^_`{|}~";

// LevelToText puts these lines first in its output, and each begins with '#', so LevelFromText
// skips them when the text is read back.
constexpr std::string_view header =
    "# Cells: . empty, 1 2 3 plain, 4 solid, 5 6 7 8 multi-hit (5 needs four hits),\n"
    "# 9 faster, A slower, B explosive, C to L bonus, a to z walls 22 to 47,\n"
    "# LEGEND for other wall kinds (e.g. LEGEND: M=48 N=200).\n";

// Returns a view into the caller's characters, so the result lives no longer than they do. Only
// the end is stripped of '\r', which lets texts with Windows line ends read like the others.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Takes plain digits only. The check of each character refuses signs, inner spaces and trailing
// letters beforehand, so from_chars cannot stop early and its end pointer needs no test.
bool ParseNumber(std::string_view s, long& value) {
    // Nine digits give at most 999999999, which fits a 32-bit long. Leading zeros count towards
    // the nine.
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    auto result = std::from_chars(s.data(), s.data() + s.size(), value);
    return result.ec == std::errc();
}

std::string Quoted(char c) {
    if (c >= 32 && c < 127) return std::string("'") + c + "'";
    char buffer[16];
    // The cast makes a byte above 127 print as 128 to 255 where char is signed, instead of as a
    // negative number.
    std::snprintf(buffer, sizeof buffer, "byte %d", static_cast<unsigned char>(c));
    return buffer;
}

// The result is false in every case, so a caller can record the fault and leave in one return
// statement.
bool Fail(TextError& error, int line, std::string message) {
    error.line = line;
    error.message = std::move(message);
    return false;
}

}  // namespace

// The ranges join without a gap: 'C' gives 10 + 2 = 12, 'L' gives 21, 'a' gives 22 and 'z' gives
// 47. A failure is -1 because 0 is already the empty cell.
int DefaultCellKind(char c) {
    if (c == '.') return 0;
    if (c >= '1' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'L') return 10 + (c - 'A');
    if (c >= 'a' && c <= 'z') return 22 + (c - 'a');
    return -1;
}

// The inverse of DefaultCellKind; the two must change together, or a level written as text would
// read back with other kinds.
char DefaultCellCharacter(int kind) {
    if (kind == 0) return '.';
    if (kind >= 1 && kind <= 9) return static_cast<char>('0' + kind);
    if (kind >= 10 && kind <= 21) return static_cast<char>('A' + (kind - 10));
    if (kind >= 22 && kind <= 47) return static_cast<char>('a' + (kind - 22));
    return 0;
}

bool FontCanDraw(char c) {
    // The test for 0 comes before strchr, which would otherwise find the string's own terminator
    // and accept it. Lower-case letters are refused.
    return c == ' ' || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c != 0 && std::strchr(".,!?:/()", c) != nullptr);
}

// Goes through the text once, in two states kept by gridRows. Before GRID: the fields may come in
// any order; after it, each line that is neither blank nor a comment is a grid row. The first
// fault ends the reading.
bool LevelFromText(std::string_view text, LevelRecord& level, TextError& error) {
    std::memset(&level, 0, sizeof level);
    // Indexed by the character as an unsigned byte; -1 marks a character the legend has not named.
    std::array<int, 256> legend;
    legend.fill(-1);
    bool seenName = false, seenTime = false, seenFrequency = false, seenLegend = false;
    int gridRows = -1;  // -1 until GRID:, then the rows read so far
    int lineNumber = 0;

    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(start, end - start);
        // Steps over the newline. After a last line without one, start lands beyond the size and
        // the loop ends.
        start = end + 1;
        ++lineNumber;
        std::string_view line = Trim(raw);
        // Skipped lines have already been counted, so faults name the line an editor shows. This
        // applies inside the grid too, where blank lines and comments may stand between rows.
        if (line.empty() || line.front() == '#') continue;

        if (gridRows >= 0) {
            if (gridRows == FieldRows)
                return Fail(error, lineNumber, "the grid has more than 19 rows");
            // Counted before the row is used, so the first row is 1 both in the message and for
            // Cell. LevelToText reads the same rows back as cells[c][r - 1].
            ++gridRows;
            if (line.size() != FieldColumns) {
                return Fail(error, lineNumber,
                            "grid row " + std::to_string(gridRows) + " has " +
                                std::to_string(line.size()) + " cells, expected 16");
            }
            for (int column = 0; column < FieldColumns; ++column) {
                const char c = line[column];
                // The legend has to come before GRID: to be known here, since a LEGEND line after
                // it would be taken as a row. No legend character has a default kind, so the two
                // lookups cannot disagree.
                int kind = legend[static_cast<unsigned char>(c)];
                if (kind < 0) kind = DefaultCellKind(c);
                if (kind < 0) return Fail(error, lineNumber, "unknown cell character " + Quoted(c));
                Cell(level, column, gridRows) = static_cast<uint8_t>(kind);
            }
            continue;
        }

        // Only the first colon splits the line, so a name such as "A:B" or a legend entry for ':'
        // stays whole. The key is not trimmed: "NAME :" is an unknown field.
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            return Fail(error, lineNumber, "expected FIELD: value or GRID:");
        const std::string_view key = line.substr(0, colon);
        const std::string_view value = Trim(line.substr(colon + 1));
        if (key == "NAME") {
            if (seenName) return Fail(error, lineNumber, "NAME given twice");
            seenName = true;
            // Measured after the outer spaces are gone. An empty name passes and still counts as
            // given.
            if (value.size() > LevelNameLength) {
                return Fail(
                    error, lineNumber,
                    "name too long: " + std::to_string(value.size()) + " characters, at most 50");
            }
            for (char c : value) {
                if (!FontCanDraw(c))
                    return Fail(error, lineNumber,
                                "the font cannot draw the name's character " + Quoted(c));
            }
            SetLevelName(level, value);
        } else if (key == "TIME" || key == "FREQUENCY") {
            // TIME and FREQUENCY share one path and differ in their limits, 1 to 32767 and 0 to
            // 255. These also keep the narrowing casts below from losing bits.
            const bool isTime = key == "TIME";
            bool& seen = isTime ? seenTime : seenFrequency;
            if (seen) return Fail(error, lineNumber, std::string(key) + " given twice");
            seen = true;
            const long low = isTime ? MinTimeLimit : 0;
            const long high = isTime ? MaxTimeLimit : MaxOptionFrequency;
            long number = 0;
            // A value that is no number gets the same message as one out of range, so the text is
            // quoted as written.
            if (!ParseNumber(value, number) || number < low || number > high) {
                return Fail(error, lineNumber,
                            std::string(isTime ? "time limit" : "capsule frequency") + " '" +
                                std::string(value) + "' out of range " + std::to_string(low) +
                                " to " + std::to_string(high));
            }
            if (isTime)
                level.timeLimit = static_cast<uint16_t>(number);
            else
                level.optionFrequency = static_cast<uint8_t>(number);
        } else if (key == "LEGEND") {
            if (seenLegend) return Fail(error, lineNumber, "LEGEND given twice");
            seenLegend = true;
            size_t at = 0;
            while (at < value.size()) {
                size_t next = value.find(' ', at);
                if (next == std::string_view::npos) next = value.size();
                const std::string_view entry = value.substr(at, next - at);
                at = next + 1;
                // Two spaces in a row leave an empty entry between them, which is passed over.
                if (entry.empty()) continue;
                long kind = 0;
                // The length is tested first, so entry[1] exists. "==50" is a good entry: it gives
                // '=' the kind 50.
                if (entry.size() < 3 || entry[1] != '=' || !ParseNumber(entry.substr(2), kind))
                    return Fail(error, lineNumber,
                                "legend entry '" + std::string(entry) + "' is not CHARACTER=KIND");
                const char c = entry[0];
                if (legendPool.find(c) == std::string_view::npos) {
                    return Fail(error, lineNumber,
                                "legend character " + Quoted(c) + " cannot be given a kind");
                }
                // Kinds 22 to 47 may be named here although they have letters of their own;
                // LevelToText uses the legend only from 48 up.
                if (kind < 22 || kind > 255) {
                    return Fail(error, lineNumber,
                                "legend kind " + std::to_string(kind) + " out of range 22 to 255");
                }
                // Only the character must be new; two characters may stand for the same kind.
                if (legend[static_cast<unsigned char>(c)] >= 0)
                    return Fail(error, lineNumber,
                                "legend character " + Quoted(c) + " given twice");
                legend[static_cast<unsigned char>(c)] = static_cast<int>(kind);
            }
        } else if (key == "GRID") {
            if (!value.empty()) return Fail(error, lineNumber, "GRID: starts a line of its own");
            // Checked here because no field can follow the grid. LEGEND is not asked for, as a
            // level with only default kinds needs none.
            if (!seenName) return Fail(error, lineNumber, "NAME missing before GRID:");
            if (!seenTime) return Fail(error, lineNumber, "TIME missing before GRID:");
            if (!seenFrequency) return Fail(error, lineNumber, "FREQUENCY missing before GRID:");
            gridRows = 0;
        } else {
            return Fail(error, lineNumber, "unknown field '" + std::string(key) + "'");
        }
    }
    // Faults found at the end name the last line; a source with no line at
    // all has only its line 1 to name.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return Fail(error, std::max(lineNumber, 1), "the source is empty");
    if (gridRows < 0) return Fail(error, lineNumber, "GRID: missing");
    // Too many rows were refused inside the loop, so only too few are left to find.
    if (gridRows < FieldRows) {
        return Fail(error, lineNumber,
                    "the grid has " + std::to_string(gridRows) + " rows, expected 19");
    }
    return true;
}

// Clears `text` but only adds to `warnings`. The text is put together after the legend has been
// settled, so a false return leaves it empty.
bool LevelToText(const LevelRecord& level, std::string& text, std::vector<std::string>& warnings) {
    text.clear();
    const std::string name = LevelName(level);
    if (level.nameLength > LevelNameLength)
        warnings.push_back("name length " + std::to_string(level.nameLength) +
                           " is above 50; the text keeps 50 characters");
    // Starts at the first byte after the name. The cap keeps the index inside the 50 bytes when
    // the stored length is larger, and then the loop does not run.
    for (int i = std::min<int>(level.nameLength, LevelNameLength); i < LevelNameLength; ++i) {
        if (level.name[i] != 0) {
            warnings.push_back("bytes after the name are not zero; the text drops them");
            break;
        }
    }
    for (char c : name) {
        if (!FontCanDraw(c)) {
            warnings.push_back("the name holds " + Quoted(c) + ", which the font cannot draw");
            break;
        }
    }
    if (name != Trim(name)) warnings.push_back("the name's outer spaces are lost in the text");
    if (level.timeLimit < MinTimeLimit || level.timeLimit > MaxTimeLimit)
        warnings.push_back("time limit " + std::to_string(level.timeLimit) +
                           " runs out at once in the game");

    // Wall kinds without a character of their own get legend characters in
    // the order of their kinds, so that the same level always reads the same.
    std::array<char, 256> character{};
    for (int kind = 0; kind < 48; ++kind) character[kind] = DefaultCellCharacter(kind);
    bool used[256] = {};
    for (int c = 0; c < FieldColumns; ++c)
        for (int r = 0; r < FieldRows; ++r) used[level.cells[c][r]] = true;
    std::string legendLine;
    size_t nextLegend = 0;
    // With kinds 48 and 200 in the field, 48 takes the first pool character and 200 the second:
    // "M=48 N=200".
    for (int kind = 48; kind < 256; ++kind) {
        if (!used[kind]) continue;
        if (nextLegend == legendPool.size()) {
            warnings.push_back("more than " + std::to_string(legendPool.size()) +
                               " different wall kinds above 47: no text can hold them");
            return false;
        }
        character[kind] = legendPool[nextLegend++];
        if (!legendLine.empty()) legendLine += ' ';
        legendLine += character[kind];
        legendLine += '=';
        legendLine += std::to_string(kind);
    }

    // LEGEND must be written before GRID:, because LevelFromText takes what follows GRID: as rows.
    text += header;
    text += "NAME: " + std::string(Trim(name)) + "\n";
    text += "TIME: " + std::to_string(level.timeLimit) + "\n";
    text += "FREQUENCY: " + std::to_string(level.optionFrequency) + "\n";
    if (!legendLine.empty()) text += "LEGEND: " + legendLine + "\n";
    text += "GRID:\n";
    for (int r = 1; r <= FieldRows; ++r) {
        // The field is stored by column and written by row, so the inner loop moves the first
        // index.
        for (int c = 0; c < FieldColumns; ++c) text += character[level.cells[c][r - 1]];
        text += '\n';
    }
    return true;
}

std::string FormatTextError(std::string_view fileName, const TextError& error) {
    return std::string(fileName) + ":" + std::to_string(error.line) + ": " + error.message;
}
