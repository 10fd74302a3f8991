// A game's form and way of playing, read from its recording.
#include "hall/play.h"

#include <algorithm>

#include "levels/codes.h"
#include "levels/level.h"
#include "platform/platform.h"
#include "platform/record/recording.h"

namespace {

// The console's codes, as the game's pause takes them: the level jump by its
// first four letters, the others whole.
std::string CodeOf(const std::string& line) {
    static const char* const whole[] = {"ZUMO", "PELK", "NIRA", "TOSU", "WEMI", "HODY"};
    for (const char* code : whole)
        if (line == code) return code;
    if (line.rfind("BAXE", 0) == 0) return "BAXE";
    return "";
}

WayOfPlaying WayOf(const RecordingFacts& facts) {
    WayOfPlaying way;
    const PromptAnswers& a = facts.answers;
    // As the start-up reads them: nothing typed is the default, text that is
    // no number reads as 0.
    if (!a.speed.empty()) {
        double speed = 0;
        ParseReal(a.speed, speed);
        char text[32];
        std::snprintf(text, sizeof text, "%g", speed);
        way.speed = text;
    }
    if (!a.effect.empty()) {
        int32_t effect = 0;
        ParseInt(a.effect, effect);
        way.effect = uint8_t(effect);
    }
    if (!a.sensitivity.empty()) {
        int32_t sensitivity = 0;
        ParseInt(a.sensitivity, sensitivity);
        way.sensitivity = uint16_t(sensitivity);
    }
    way.sound = a.sound == "O";
    way.levelCode = a.levelCode;
    for (const ConsoleLine& line : facts.console) {
        const std::string code = CodeOf(line.line);
        if (!code.empty()) way.codes.push_back(code);
    }
    std::sort(way.codes.begin(), way.codes.end());
    way.codes.erase(std::unique(way.codes.begin(), way.codes.end()), way.codes.end());
    way.takenOver = facts.takenOver;
    return way;
}

}  // namespace

bool ReadGameClaims(const uint8_t* data, size_t size, GameClaims& claims, Refusal& refusal,
                    std::string& error) {
    refusal = RefusalDamaged;
    Recording recording;
    // The answers are the replay's to read, in its worker: here only what
    // the recording says of itself.
    if (!ParseRecordingAllButAnswers(data, size, recording, error)) return false;
    if (recording.program != "zelvanor") {
        error = "a recording of another program";
        return false;
    }
    // An older format holds no status lines (before 5) or no screens at all
    // (before 3): what its replay cannot hold the game to, a copier changes.
    if (recording.format < RecordingFormat) {
        refusal = RefusalOldFormat;
        error = "a recording of format " + std::to_string(recording.format) +
                "; the tables take format " + std::to_string(RecordingFormat) +
                ", which this version of the game records";
        return false;
    }
    claims = GameClaims{};
    claims.format = recording.format;
    claims.name = recording.facts.answers.name.substr(0, 8);
    for (const DataFile& file : recording.data)
        claims.files.push_back({file.name, file.present, file.size, file.checksum});
    claims.passes = recording.end.passes;
    claims.way = WayOf(recording.facts);
    refusal = RefusalNone;
    return true;
}

uint16_t StartLevel(const WayOfPlaying& way, const Pack& pack) {
    const uint16_t level = LevelFromCode(way.levelCode);
    if (level != 0 && pack.files.count(LevelFileName(level))) return level;
    return 1;
}

std::string TableOf(const WayOfPlaying& way, uint16_t startLevel) {
    return way.codes.empty() && startLevel == 1 && !way.takenOver ? "main" : "codes";
}
