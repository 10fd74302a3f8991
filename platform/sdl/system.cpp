// The command line, clock and calendar, random numbers, text lines and the
// program's end on the real machine.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>

#include "platform/backend.h"
#include "platform/draw.h"
#include "platform/platform.h"
#include "platform/record/session.h"
#include "platform/sdl/gamedir.h"
#include "platform/sdl/machine.h"
#include "platform/sdl/settings.h"

#ifndef ZELVANOR_VERSION
#define ZELVANOR_VERSION "unknown"
#endif

Machine& TheMachine() {
    static Machine machine;
    return machine;
}

double NowMs() {
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

namespace {

std::mt19937& Generator() {
    static std::mt19937 generator(12345);
    return generator;
}

std::tm LocalNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

}  // namespace

void PlatformStart(int argc, char** argv, const char* programName) {
    Machine& m = TheMachine();
    if (programName) m.programName = programName;
    m.options = ParseDisplayOptions(argc, argv);
    if (!m.options.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", m.programName.c_str(), m.options.error.c_str());
        std::exit(2);
    }
    if (m.options.help) {
        std::fputs(UsageText(m.programName.c_str()).c_str(), stdout);
        std::exit(0);
    }
    if (m.options.version) {
        std::printf("%s %s\n", m.programName.c_str(), ZELVANOR_VERSION);
        std::exit(0);
    }
    // The recording's own path is kept from where the program was started;
    // the session begins only in the game directory, where the data it
    // checks is.
    AbsoluteRecordingPath(m.options);
    ApplySavedSettings(m.options, m.programName, SettingsFile());
    EnterGameDirectory(m.options, m.programName);
    StartRecordedGame();
}

void AbsoluteRecordingPath(DisplayOptions& options) {
    for (std::string* path : {&options.record, &options.replay, &options.timedemo}) {
        if (path->empty() || (*path)[0] == '/') continue;
        char here[4096];
        if (getcwd(here, sizeof here)) *path = std::string(here) + "/" + *path;
    }
}

void StartRecordedGame() {
    Machine& m = TheMachine();
    DisplayOptions& options = m.options;
    std::string error;
    bool ok = true;
    if (!options.record.empty()) {
        ok = BeginRecording(options.record, m.programName, ZELVANOR_VERSION,
                            static_cast<uint16_t>(options.rate), error);
    } else if (!options.replay.empty()) {
        ok = BeginReplay(options.replay, m.programName, false, error);
        // At the recorded pace, unless the viewer asks for another.
        if (ok && !(options.given & GivenRate))
            options.rate = std::min<int>(RecordedFrameRate(), MaxRate);
    } else if (!options.timedemo.empty()) {
        ok = BeginReplay(options.timedemo, m.programName, true, error);
        options.rate = 0;
    }
    if (!ok) {
        std::fprintf(stderr, "%s: %s\n", m.programName.c_str(), error.c_str());
        std::exit(1);
    }
}

std::string ProgramArgument(int index) {
    uint32_t asked = static_cast<uint32_t>(index);
    if (IsReplaying()) return TakeAnswerTo(AnswerArgument, asked).bytes;
    const auto& rest = TheMachine().options.rest;
    std::string argument;
    if (index >= 1 && index <= static_cast<int>(rest.size())) argument = rest[index - 1];
    PutAnswer(AnswerArgument, asked, 0, argument);
    return argument;
}

TimeOfDay GetTimeOfDay() {
    uint32_t seconds = Answered(AnswerTime, [] {
        std::tm now = LocalNow();
        // A leap second (60) reads as 59, as the DOS clock never showed it.
        return now.tm_hour * 3600 + now.tm_min * 60 + std::min(now.tm_sec, 59);
    });
    seconds %= 86400;
    return TimeOfDay{static_cast<uint8_t>(seconds / 3600), static_cast<uint8_t>(seconds / 60 % 60),
                     static_cast<uint8_t>(seconds % 60)};
}

Date GetDate() {
    uint32_t date = Answered(AnswerDate, [] {
        std::tm now = LocalNow();
        return (now.tm_year + 1900) << 9 | (now.tm_mon + 1) << 5 | now.tm_mday;
    });
    return Date{static_cast<uint8_t>(date & 31), static_cast<uint8_t>(date >> 5 & 15),
                static_cast<uint16_t>(date >> 9)};
}

void SeedRandom() {
    uint32_t seed = Answered(AnswerSeed, [] {
        // The time of day alone would repeat for two starts within a second.
        std::random_device device;
        std::seed_seq mix{static_cast<uint32_t>(std::time(nullptr)), device(), device(),
                          static_cast<uint32_t>(Clock::now().time_since_epoch().count())};
        uint32_t seed = 0;
        mix.generate(&seed, &seed + 1);
        return seed;
    });
    Generator().seed(seed);
}

uint16_t RandomBelow(uint16_t n) {
    if (n == 0) return 0;
    NoteRandomDraw();
    return DrawBelow(Generator(), n);
}

void WriteTextLine(std::string_view text) {
    // A replay's lines would tell of what the recorded run did ("saved level
    // 51") and the replay does not: it writes no file.
    if (IsReplaying()) return;
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void Bell() {
    std::fputc('\a', stdout);
    std::fflush(stdout);
}

void PlatformError(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void EndProgram(uint16_t exitCode) {
    exitCode = EndRecordedGame(exitCode);
    DiscardCreatedFiles();
    // The sound card's thread stops before anything it reads goes away.
    CloseSpeaker();
    // The window goes as at the switch to text: the mouse let go first.
    if (TheMachine().videoReady) SetTextMode();
    SDL_Quit();
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(exitCode);
}

void FileSaved(const std::string&) {}
