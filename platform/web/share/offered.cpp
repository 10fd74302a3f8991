// A file offered to the game's page (dropped on it, or named by its address):
// a recorded game, checked here against the data before the page plays it
// back, or a level, added to the player's levels under the first free number.
// Called by the page while the game goes on: nothing here waits, and nothing
// goes through the game's own (recorded) file operations.
#include <emscripten.h>
#include <sys/stat.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "levels/codes.h"
#include "levels/level.h"
#include "platform/platform.h"
#include "platform/record/recording.h"
#include "platform/record/session.h"
#include "tools/levels_text.h"

namespace {

constexpr const char* GameDirectory = "/zelvanor/";
// A level's text is a few hundred bytes; anything much larger is something else.
constexpr size_t MaxLevelText = 64 * 1024;
// The level prompt reaches levels 1 to 999 only.
constexpr uint16_t LastCodedLevel = 999;

std::string answer;  // the last answer, read by the page before the next call

std::string JsonText(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

const char* Refused(std::string_view why, std::string_view detail = {}) {
    answer =
        "{\"kind\":\"refused\",\"why\":" + JsonText(why) + ",\"detail\":" + JsonText(detail) + "}";
    return answer.c_str();
}

bool ReadWhole(const std::string& path, std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    uint8_t buffer[LevelRecordSize + 1];
    const size_t got = std::fread(buffer, 1, sizeof buffer, file);
    std::fclose(file);
    bytes.assign(buffer, buffer + got);
    return true;
}

// A level record's bytes, from the file as it was offered: the 358 bytes the
// game reads, or the text form the level tools write.
bool LevelBytes(const uint8_t* data, size_t size, bool textNamed, uint8_t bytes[LevelRecordSize],
                std::string& textError) {
    // A level file's cells are mostly empty (0 bytes); a text has none.
    const bool text = size > 0 && size <= MaxLevelText && !std::memchr(data, 0, size);
    if (size == LevelRecordSize && !textNamed && !text) {
        // The name's length byte is the one field a level file can get wrong
        // that the game would not take as it stands.
        if (data[0] > LevelNameLength) return false;
        std::memcpy(bytes, data, LevelRecordSize);
        return true;
    }
    if (!text) return false;
    LevelRecord level{};
    TextError error;
    if (!LevelFromText(std::string_view(reinterpret_cast<const char*>(data), size), level, error)) {
        textError = std::to_string(error.line) + ": " + error.message;
        return false;
    }
    LevelToBytes(level, bytes);
    return true;
}

std::string Number(uint64_t value) {
    return std::to_string(value);
}

// What a recording says of itself, for the page to tell in its language:
// each item, or null where the recording's format holds none of it.
std::string FactsJson(const Recording& r) {
    const RecordingFacts& f = r.facts;
    const bool facts = r.format >= FirstFormatWithFacts;
    const uint32_t rate = r.frameRate > 0 ? r.frameRate : 70;
    char checksum[17];
    std::snprintf(checksum, sizeof checksum, "%016llx",
                  static_cast<unsigned long long>(f.levels.checksum));
    std::string out = "{\"format\":" + Number(r.format) + ",\"program\":" + JsonText(r.program) +
                      ",\"version\":" + JsonText(r.version) + ",\"rate\":" + Number(r.frameRate);
    out += ",\"rules\":" + (facts ? Number(f.rules) : "null");
    out += ",\"levels\":" +
           (facts ? "{\"count\":" + Number(f.levels.count) + ",\"checksum\":\"" + checksum + "\"}"
                  : std::string("null"));
    out += ",\"answers\":";
    if (!facts || !f.answered) {
        out += facts ? "false" : "null";
    } else {
        const PromptAnswers& a = f.answers;
        out += "{\"name\":" + JsonText(a.name) + ",\"code\":" + JsonText(a.levelCode) +
               ",\"speed\":" + JsonText(a.speed) + ",\"effect\":" + JsonText(a.effect) +
               ",\"sensitivity\":" + JsonText(a.sensitivity) + ",\"sound\":" + JsonText(a.sound) +
               "}";
    }
    out += ",\"console\":";
    if (!facts) {
        out += "null";
    } else {
        out += "[";
        for (size_t i = 0; i < f.console.size(); ++i)
            out += (i ? "," : "") + std::string("{\"line\":") + JsonText(f.console[i].line) +
                   ",\"seconds\":" + Number(f.console[i].frame / rate) + "}";
        out += "]";
    }
    out +=
        ",\"passes\":" + Number(r.end.passes) + ",\"playSeconds\":" + Number(r.end.passes / rate);
    out += ",\"lengthSeconds\":" + (facts ? Number((f.lengthMs + 500) / 1000) : "null");
    out += ",\"end\":{\"byWindow\":" + std::string(r.end.how == EndByWindow ? "true" : "false") +
           ",\"exitCode\":" + Number(r.end.exitCode) + ",\"score\":" + std::to_string(r.end.score) +
           ",\"level\":" + Number(r.end.level) + ",\"lives\":" + Number(r.end.lives) + "}";
    out += ",\"takenOver\":";
    out += !facts         ? "null"
           : !f.takenOver ? "false"
                          : "{\"seconds\":" + Number(f.takenOverFrame / rate) + "}";
    return out + "}";
}

}  // namespace

extern "C" {

// What the recording in `data` says of itself, as JSON (FactsJson), or
// {"refused":W} when it is none this program reads.
EMSCRIPTEN_KEEPALIVE const char* WebRecordingFacts(const uint8_t* data, int size) {
    Recording recording;
    std::string error;
    if (!ParseRecording(data, size > 0 ? static_cast<size_t>(size) : 0, recording, error))
        answer = "{\"refused\":" + JsonText(error) + "}";
    else
        answer = FactsJson(recording);
    return answer.c_str();
}

// Takes the `size` bytes of a file offered. `named`: what its name says, 0
// nothing, 1 a recording (.zrec), 2 a level's text (.txt). `expected`: 0 any
// kind, 1 a level only, 2 a level only, checked but not added (one of a pack,
// all checked before any is added). Returns a JSON answer:
//   {"kind":"replay"}                        a recorded game that plays back here
//   {"kind":"level","number":N,"code":"C","added":true|false,"path":P}
//   {"kind":"refused","why":W,"detail":D}    nothing was changed; W is
//     "recording" (D: the replay's refusal), "not-ours", "bad-level-text"
//     (D: "line: fault"), "no-room" or "cannot-write"
EMSCRIPTEN_KEEPALIVE const char* WebTakeOfferedFile(const uint8_t* data, int size, int named,
                                                    int expected) {
    const size_t length = size > 0 ? static_cast<size_t>(size) : 0;
    // A recording by its name or by its first bytes: one cut or damaged is
    // still told as a recording that cannot be played.
    const bool recording = named == 1 || (length >= 7 && std::memcmp(data, "ZELVREC", 7) == 0);
    if (recording && expected == 0) {
        std::string error;
        if (!CheckReplayable(data, length, "offered", "zelvanor", error))
            return Refused("recording", error);
        answer = "{\"kind\":\"replay\"}";
        return answer.c_str();
    }
    const bool textNamed = named == 2;
    uint8_t bytes[LevelRecordSize];
    std::string textError;
    if (recording || !LevelBytes(data, length, textNamed, bytes, textError))
        return Refused(textNamed ? "bad-level-text" : "not-ours", textError);
    if (expected == 2) {
        answer = "{\"kind\":\"level\",\"checked\":true}";
        return answer.c_str();
    }
    // The same level offered again (an address opened twice) is the one
    // already there, not one more copy.
    uint16_t number = 1;
    for (;; ++number) {
        if (number > LastCodedLevel) return Refused("no-room");
        const std::string path = GameDirectory + LevelFileName(number);
        struct stat info;
        if (lstat(path.c_str(), &info) != 0) break;
        std::vector<uint8_t> there;
        if (S_ISREG(info.st_mode) && ReadWhole(path, there) && there.size() == LevelRecordSize &&
            std::memcmp(there.data(), bytes, LevelRecordSize) == 0) {
            answer = "{\"kind\":\"level\",\"number\":" + std::to_string(number) +
                     ",\"code\":" + JsonText(MakeLevelCode(number)) +
                     ",\"added\":false,\"path\":" + JsonText(path) + "}";
            return answer.c_str();
        }
    }
    const std::string path = GameDirectory + LevelFileName(number);
    FILE* file = std::fopen(path.c_str(), "wbx");
    if (!file) return Refused("cannot-write", std::strerror(errno));
    const bool written = std::fwrite(bytes, 1, LevelRecordSize, file) == LevelRecordSize;
    if (std::fclose(file) != 0 || !written) {
        std::remove(path.c_str());
        return Refused("cannot-write");
    }
    answer = "{\"kind\":\"level\",\"number\":" + std::to_string(number) +
             ",\"code\":" + JsonText(MakeLevelCode(number)) +
             ",\"added\":true,\"path\":" + JsonText(path) + "}";
    return answer.c_str();
}
}

// Where a watched game stands, as a --timedemo --until of the desktop tells
// it: the passes played and page 0's checksum (the tests' look at a seek).
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t WebViewerPass() {
    return ReplayPass();
}
extern "C" EMSCRIPTEN_KEEPALIVE const char* WebPageChecksum() {
    static char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, Checksum(ScreenMemory(), 64000));
    return text;
}
