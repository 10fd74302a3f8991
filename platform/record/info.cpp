// A recording's description: its header's facts and its end, told as a
// person reads them, and for an older format what it does not hold.
#include "platform/record/info.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/record/recording.h"

namespace {

// A text from the file with its control bytes escaped (and, between
// quotes, its quotes and backslashes): one line whatever the file holds.
std::string Escaped(std::string_view text, bool quoted) {
    std::string out;
    for (char c : text) {
        // Where char is signed, a byte of 0x80 or more would compare as negative, pass for a
        // control byte and break up UTF-8 text; as unsigned it goes through unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            // Room for the backslash, the x, two hex digits and the closing 0: a newline becomes
            // \x0a.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            if (quoted && (c == '"' || c == '\\')) out += '\\';
            out += c;
        }
    }
    return out;
}

// What the player typed, between quotes so that blanks show.
std::string Quoted(std::string_view text) {
    std::string quoted(1, '"');
    quoted += Escaped(text, true);
    quoted += '"';
    return quoted;
}

// Larger units appear only once reached, and the smaller ones then stay even at zero: 59 gives "59
// s", 3600 gives "1 h 0 min 0 s", 3725 gives "1 h 2 min 5 s".
std::string Seconds(uint64_t seconds) {
    std::string text = seconds >= 3600 ? std::to_string(seconds / 3600) + " h " : "";
    if (seconds >= 60) text += std::to_string(seconds / 60 % 60) + " min ";
    return text + std::to_string(seconds % 60) + " s";
}

// Passes turned into whole seconds, the rest dropped: 4200 passes at 70 a second give "1 min 0 s
// of play". A rate of 0 counts as 70, which also keeps the division defined.
std::string PlayTime(uint32_t frames, uint16_t rate) {
    return Seconds(frames / (rate > 0 ? rate : 70)) + " of play";
}

// The words for an empty answer stand without quotes, so they can't be confused with a player who
// typed those very words.
std::string Typed(const std::string& typed) {
    return typed.empty() ? "nothing typed" : Quoted(typed);
}

}  // namespace

bool DescribeRecording(const uint8_t* data, size_t size, std::string& text, std::string& error) {
    Recording r;
    if (!ParseRecording(data, size, r, error)) return false;
    const RecordingFacts& f = r.facts;
    // Anything taken from `f` below must be told only when this holds; otherwise a value the file
    // never held would read as a recorded one.
    const bool facts = r.format >= FirstFormatWithFacts;
    const std::string lacking = "not recorded (format " + std::to_string(r.format) + ")";
    std::vector<std::string> lines;
    lines.push_back("format: " + std::to_string(r.format));
    lines.push_back("program: " + Escaped(r.program, false) + " " + Escaped(r.version, false));
    lines.push_back("rules: " + (!facts ? lacking
                                 : f.rules == 0
                                     ? std::string("none told (the program plays no game)")
                                     : std::to_string(f.rules)));
    // Sixteen hex digits, leading zeros kept, and the closing 0.
    char checksum[17];
    std::snprintf(checksum, sizeof checksum, "%016" PRIx64, f.levels.checksum);
    lines.push_back(
        "levels: " +
        (facts ? std::to_string(f.levels.count) + " level files, checksum " + checksum : lacking));
    lines.push_back("data files read: " + std::to_string(r.data.size()));
    lines.push_back("frame rate: " + std::to_string(r.frameRate) + " passes a second");
    if (!facts) {
        // Asked before `answered`, so that an older format is told as lacking the answers and not
        // as a game that never got past its prompts.
        lines.push_back("start answers: " + lacking);
    } else if (!f.answered) {
        lines.push_back("start answers: none (the game never got past its prompts)");
    } else {
        const PromptAnswers& a = f.answers;
        lines.push_back("name: " + Typed(a.name));
        lines.push_back("level code: " + Typed(a.levelCode));
        lines.push_back("speed: " + Typed(a.speed));
        lines.push_back("paddle effect: " + Typed(a.effect));
        lines.push_back("sensitivity: " + Typed(a.sensitivity));
        lines.push_back("sound: " + Typed(a.sound));
    }
    if (!facts) {
        lines.push_back("console: " + lacking);
    } else if (f.console.empty()) {
        lines.push_back("console: no line typed");
    } else {
        for (const ConsoleLine& line : f.console)
            lines.push_back("console: " + Quoted(line.line) + " at " +
                            PlayTime(line.frame, r.frameRate) + " (pass " +
                            std::to_string(line.frame) + ")");
    }
    // Two measures: the passes divided by the frame rate, and the recorded milliseconds rounded to
    // the nearest second (1499 gives 1 s, 1500 gives 2 s). The first rounds down, so the two can
    // differ by a second even at an even pace.
    lines.push_back("length: " + std::to_string(r.end.passes) + " passes, " +
                    PlayTime(r.end.passes, r.frameRate) + "; " +
                    (facts ? Seconds((f.lengthMs + 500) / 1000) + " from start to end"
                           : "from start to end " + lacking));
    // The end lies outside the facts, so it is told for older formats too.
    const RecordingEnd& e = r.end;
    lines.push_back(
        std::string("end: ") + (e.how == EndByWindow ? "the window closed" : "the program ended") +
        ", exit code " + std::to_string(e.exitCode) + ", score " + std::to_string(e.score) +
        ", level " + std::to_string(e.level) + ", lives " + std::to_string(e.lives));
    lines.push_back("taken over from a replay: " +
                    (!facts         ? lacking
                     : !f.takenOver ? std::string("no")
                                    : "yes, at " + PlayTime(f.takenOverFrame, r.frameRate) +
                                          " (pass " + std::to_string(f.takenOverFrame) + ")"));
    // Touched only once parsing has succeeded: a refused recording leaves the caller's text as it
    // was.
    text.clear();
    for (const std::string& line : lines) text += line + "\n";
    return true;
}

// A failed read passes on the reader's own message unchanged; only a parsing error, which knows
// nothing of the file, gets the path put in front here.
bool DescribeRecordingFile(const std::string& path, std::string& text, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadRecordingFile(path, bytes, error)) return false;
    if (!DescribeRecording(bytes.data(), bytes.size(), text, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}
