// The run's owner: what every host does the same way around a program,
// between its own start (HostBegin) and its own end (HostEnd).
#include "platform/run.h"

#include <algorithm>
#include <cstdio>

#include "platform/command_line.h"
#include "platform/host_calls.h"
#include "platform/pc/host.h"
#include "platform/pc/pc.h"
#include "platform/record/session.h"
#include "platform/record/viewer.h"

#ifndef ZELVANOR_VERSION
#define ZELVANOR_VERSION "unknown"
#endif

namespace {

// The session the command line asks for. False when it cannot begin and
// the host will not go on without it; `error` then says why.
bool BeginSession(CommandLine& options, const std::string& program, std::string& error) {
    Pc& pc = ThePc();
    const auto recordRate = static_cast<uint16_t>(options.rate);
    if (!options.timedemo.empty()) {
        if (BeginReplay(options.timedemo, program, true, error)) {
            SetHost(&HostForTimedemo(options));
            pc.rate = options.rate;
            return true;
        }
        if (!HostGoesOnWithout(options, SessionGivenGame, error)) return false;
        options.replay.clear();
        options.timedemo.clear();
    } else if (!options.replay.empty()) {
        const bool begun = options.givenGame
                               ? BeginReplayOf(options.givenGame, options.givenGameSize,
                                               options.replay, program, false, error)
                               : BeginReplay(options.replay, program, false, error);
        if (begun) {
            // At the recorded pace, unless the viewer asks for another.
            if (!(options.given & GivenRate)) pc.rate = std::min<int>(RecordedFrameRate(), MaxRate);
            return true;
        }
        if (!HostGoesOnWithout(options, SessionGivenGame, error)) return false;
        options.replay.clear();
        options.timedemo.clear();
    }
    error.clear();
    if (!options.record.empty()) {
        if (BeginRecording(options.record, program, ZELVANOR_VERSION, recordRate, error))
            return true;
        return HostGoesOnWithout(options, SessionRecording, error);
    }
    // The game keeps its last games in the game directory; a place that
    // takes none costs the player one line, never the game.
    if (options.keepGames && program == "zelvanor" &&
        !BeginKeptGame(KeptGamesDirectory, program, ZELVANOR_VERSION, recordRate, KeptGames, error))
        PlatformError(program + ": " + error);
    return true;
}

}  // namespace

int RunProgram(int argc, char** argv, const Program& program) {
    return RunProgram(ParseCommandLine(argc, argv), program);
}

int RunProgram(CommandLine options, const Program& program) {
    const std::string name = program.name;
    ResetViewer();
    int exitCode = 0;
    if (!HostBegin(options, name, exitCode)) {
        HostEnd(static_cast<uint16_t>(exitCode));
        return exitCode;
    }
    Pc& pc = ThePc();
    pc.rate = options.rate;
    pc.arguments = options.rest;
    SetSummaryReader(program.summary);
    std::string error;
    if (!BeginSession(options, name, error)) {
        PlatformError(name + ": " + error);
        HostEnd(1);
        return 1;
    }
    const uint32_t rate = RecordedFrameRate() > 0 ? RecordedFrameRate() : 70;
    auto passAt = [&](double seconds) { return static_cast<uint32_t>(seconds * rate + 0.5); };
#ifdef __EMSCRIPTEN__
    // The browser's build does not unwind: its replays seek forward only.
    AllowSeekBack(false);
#else
    AllowSeekBack(program.reset != nullptr);
#endif
    // A game taken over is kept with the game's last games; the browser's
    // page keeps its games itself, and takes this one from its own directory.
#ifdef __EMSCRIPTEN__
    AllowTakeOver(name == "zelvanor" ? "/recordings/taken" : "");
#else
    AllowTakeOver(options.keepGames && name == "zelvanor" ? KeptGamesDirectory : "");
#endif
    if (!options.replay.empty() && IsReplaying())
        ViewFrom(options.fromSeconds > 0 ? passAt(options.fromSeconds) : 0);
    if (!options.timedemo.empty() && options.untilSeconds >= 0)
        ReplayUntil(std::max<uint32_t>(1, passAt(options.untilSeconds)));
    uint16_t code = 0;
    for (;;) {
        try {
            program.body();
            EndProgram(0);
        } catch (const RunEnded& end) {
            code = end.exitCode;
            break;
        } catch (const ReplayAgain& again) {
            // The program from its start on the same machine, its window kept.
            const std::vector<std::string> arguments = pc.arguments;
            const double pace = pc.rate;
            DiscardCreatedFiles();
            ResetPc();
            pc.arguments = arguments;
            pc.rate = pace;
            if (program.reset) program.reset();
            if (!ReplayAgainFromStart(error)) {
                PlatformError(name + ": " + error);
                code = 1;
                break;
            }
            ViewFrom(again.pass);
        }
    }
    ResetViewer();
    HostEnd(code);
    return code;
}
