// The hall's use of the recorded-game machinery: the form and claims of a
// recording, and its replay on the scripted machine to its recorded end.
#include "hall/verify.h"

#include <cstdio>

#include "game/game.h"
#include "game/state.h"
#include "platform/platform.h"
#include "platform/record/recording.h"
#include "platform/record/session.h"
#include "platform/run.h"
#include "platform/script/script.h"

namespace {

// The last line of what the game wrote on stderr: the replay's reason to stop.
std::string LastLine(const std::string& lines) {
    size_t end = lines.size();
    while (end > 0 && lines[end - 1] == '\n') --end;
    const size_t start = lines.rfind('\n', end == 0 ? 0 : end - 1);
    return lines.substr(start == std::string::npos ? 0 : start + 1,
                        end - (start == std::string::npos ? 0 : start + 1));
}

// What moves while a game is played. A stretch of passes that changes none
// of it for longer than the clock's second (the title's flames, the paddle
// moved with the ball held before a serve) is waiting; play changes it at
// least each second, the ball each pass or the clock each second (a ball
// the speed answer left at rest, with the clock running, is played).
struct Progress {
    int32_t score;
    uint16_t level;
    uint8_t lives, ballCount;
    int16_t timeLeft;
    double ballX, ballY;
    bool operator==(const Progress&) const = default;
};

Progress ProgressNow() {
    return {game.score,    game.levelNumber, game.lives,     game.ballCount,
            game.timeLeft, game.balls[1].x,  game.balls[1].y};
}

Verified Refused(Refusal refusal, const std::string& reason) {
    Verified v;
    v.refusal = refusal;
    v.reason = reason;
    return v;
}

}  // namespace

const char* RefusalCode(Refusal refusal) {
    static const char* const codes[RefusalCount] = {
        "none",     "damaged",   "unknown-data", "out-of-step", "unfinished",
        "too-long", "too-large", "worker",       "old-format",
    };
    return refusal < RefusalCount ? codes[refusal] : "worker";
}

bool ReadClaims(const uint8_t* data, size_t size, RecordingClaims& claims, std::string& error) {
    Recording recording;
    if (!ParseRecording(data, size, recording, error)) return false;
    if (recording.program != "zelvanor") {
        error = "a recording of another program";
        return false;
    }
    claims = RecordingClaims{};
    for (const DataFile& file : recording.data)
        claims.files.push_back({file.name, file.present, file.size, file.checksum});
    claims.passes = recording.end.passes;
    claims.endedByProgram = recording.end.how == EndByProgram;
    claims.exitCode = recording.end.exitCode;
    return true;
}

uint64_t DataChecksumStart() {
    return Checksum(nullptr, 0);
}

uint64_t DataChecksum(const uint8_t* data, size_t size, uint64_t start) {
    return Checksum(data, size, start);
}

Verified ReplayHere(const uint8_t* data, size_t size, uint32_t maxPasses,
                    uint32_t maxWaitingPasses) {
    Verified v;
    RecordingClaims claims;
    std::string error;
    if (!ReadClaims(data, size, claims, error)) return Refused(RefusalDamaged, error);
    // The game is over only at its score table, which ends the program
    // itself; a recording stopped by the window stopped a game in play.
    if (!claims.endedByProgram || claims.exitCode != 0)
        return Refused(RefusalUnfinished, "the recording stops before its game ends");
    if (claims.passes > maxPasses)
        return Refused(RefusalTooLong, "the game lasts " + std::to_string(claims.passes) +
                                           " passes, more than the " + std::to_string(maxPasses) +
                                           " the hall replays");
    if (!CheckReplayable(data, size, "game", "zelvanor", error))
        return Refused(RefusalUnknownData, error);
    // The game's run as every host runs it, its recording given in memory.
    CommandLine options;
    options.replay = "game";
    options.givenGame = data;
    options.givenGameSize = size;
    options.keepGames = false;
    Script s;
    // The recording gives the time; the pass bound is the only clock that counts.
    s.TimeLimitMs(1e15);
    s.IdleLimitMs(1e15);
    bool overran = false, waitedTooLong = false;
    Progress last = ProgressNow();
    constexpr uint32_t LongestStill = 140;  // two seconds at 70 passes a second
    uint64_t waited = 0;
    uint32_t still = 0;
    s.onFrame = [&](uint64_t frame) {
        const Progress now = ProgressNow();
        if (now == last) {
            ++still;
        } else {
            if (still > LongestStill) waited += still;
            still = 0;
        }
        last = now;
        overran = frame > maxPasses;
        waitedTooLong = waited + (still > LongestStill ? still : 0) > maxWaitingPasses;
        return !overran && !waitedTooLong;
    };
    const ScriptEnd end = s.Run([&] { RunProgram(options, GameProgram()); });
    if (overran)
        return Refused(RefusalTooLong,
                       "the replay went past " + std::to_string(maxPasses) + " passes");
    if (waitedTooLong)
        return Refused(RefusalTooLong, "the game waits more than " +
                                           std::to_string(maxWaitingPasses) +
                                           " passes at the title or before a serve, longer "
                                           "than a player would; refused at pass " +
                                           std::to_string(s.framesPaced));
    if (end != ScriptEnded || s.exitCode != 0) {
        std::string why = LastLine(s.errorOutput);
        return Refused(RefusalOutOfStep,
                       why.empty() ? "the replay did not reach the recorded end" : why);
    }
    v.score = game.score;
    v.level = game.levelNumber;
    v.lives = game.lives;
    v.passes = static_cast<uint32_t>(s.framesPaced);
    v.name = game.playerName;
    char play[17];
    std::snprintf(play, sizeof play, "%016llx", static_cast<unsigned long long>(ReplayedPlay()));
    v.play = play;
    uint64_t opening = 0;
    if (ReplayedOpening(opening)) {
        std::snprintf(play, sizeof play, "%016llx", static_cast<unsigned long long>(opening));
        v.opening = play;
    }
    return v;
}
