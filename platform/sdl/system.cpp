// The command line, clock and calendar, random numbers, text lines and the
// program's end on the real machine.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>

#include "platform/backend.h"
#include "platform/platform.h"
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
    ApplySavedSettings(m.options, m.programName, SettingsFile());
    EnterGameDirectory(m.options, m.programName);
}

std::string ProgramArgument(int index) {
    const auto& rest = TheMachine().options.rest;
    if (index < 1 || index > static_cast<int>(rest.size())) return {};
    return rest[index - 1];
}

TimeOfDay GetTimeOfDay() {
    std::tm now = LocalNow();
    // A leap second (60) reads as 59, as the DOS clock never showed it.
    return TimeOfDay{static_cast<uint8_t>(now.tm_hour), static_cast<uint8_t>(now.tm_min),
                     static_cast<uint8_t>(std::min(now.tm_sec, 59))};
}

Date GetDate() {
    std::tm now = LocalNow();
    return Date{static_cast<uint8_t>(now.tm_mday), static_cast<uint8_t>(now.tm_mon + 1),
                static_cast<uint16_t>(now.tm_year + 1900)};
}

void SeedRandom() {
    // The time of day alone would repeat for two starts within a second.
    std::random_device device;
    std::seed_seq seed{static_cast<uint32_t>(std::time(nullptr)), device(), device(),
                       static_cast<uint32_t>(Clock::now().time_since_epoch().count())};
    Generator().seed(seed);
}

uint16_t RandomBelow(uint16_t n) {
    if (n == 0) return 0;
    std::uniform_int_distribution<uint32_t> below(0, n - 1u);
    return static_cast<uint16_t>(below(Generator()));
}

void WriteTextLine(std::string_view text) {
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
