// The command line, clock and calendar, random numbers, text lines and the
// program's end in the browser, and the saved files kept in its storage.
#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/sdl/options.h"
#include "platform/web/machine.h"

WebMachine& TheMachine() {
    static WebMachine machine;
    return machine;
}

double NowMs() {
    return emscripten_get_now();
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

// The files the programs saved live in the browser's storage (IndexedDB,
// mounted at /saved by the page's start, see pre.js) and are copied over the
// shipped ones in the game directory when a program starts.
EM_JS(void, WebRestoreSavedFiles, (), { Module.zelvanorRestoreSaved(); });
EM_JS(int, WebKeepSavedFile, (const char* name),
      { return Module.zelvanorKeepSaved(UTF8ToString(name)); });
EM_JS(int, WebSavePending, (), { return Module.zelvanorSyncing ? 1 : 0; });
EM_JS(void, WebProgramEnded, (int code), { Module.zelvanorEnded(code); });
EM_JS(void, WebTextLine, (const char* line, int length),
      { Module.zelvanorTextLine(UTF8ToString(line, length)); });

}  // namespace

void PlatformStart(int argc, char** argv, const char* programName) {
    WebMachine& m = TheMachine();
    if (programName) m.programName = programName;
    // The page passes the display options like a command line (?rate=35 gives --rate 35).
    DisplayOptions options = ParseDisplayOptions(argc, argv);
    if (!options.error.empty())
        std::fprintf(stderr, "%s: %s\n", m.programName.c_str(), options.error.c_str());
    else
        m.rate = options.rate;
    m.arguments = options.rest;
    // Emscripten starts with a umask of 0777: created files would have no
    // permission at all, and could not even be read back.
    umask(022);
    WebRestoreSavedFiles();
    InstallInputHandlers();
}

std::string ProgramArgument(int index) {
    const auto& rest = TheMachine().arguments;
    if (index < 1 || index > static_cast<int>(rest.size())) return {};
    return rest[index - 1];
}

TimeOfDay GetTimeOfDay() {
    std::tm now = LocalNow();
    return TimeOfDay{static_cast<uint8_t>(now.tm_hour), static_cast<uint8_t>(now.tm_min),
                     static_cast<uint8_t>(std::min(now.tm_sec, 59))};
}

Date GetDate() {
    std::tm now = LocalNow();
    return Date{static_cast<uint8_t>(now.tm_mday), static_cast<uint8_t>(now.tm_mon + 1),
                static_cast<uint16_t>(now.tm_year + 1900)};
}

void SeedRandom() {
    std::random_device device;
    std::seed_seq seed{static_cast<uint32_t>(std::time(nullptr)), device(), device(),
                       static_cast<uint32_t>(NowMs() * 1000)};
    Generator().seed(seed);
}

uint16_t RandomBelow(uint16_t n) {
    if (n == 0) return 0;
    std::uniform_int_distribution<uint32_t> below(0, n - 1u);
    return static_cast<uint16_t>(below(Generator()));
}

void WriteTextLine(std::string_view text) {
    WebTextLine(text.data(), static_cast<int>(text.size()));
}

void Bell() {}

void PlatformError(std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void FileSaved(const std::string& name) {
    // The program goes on only once the file is in the browser's storage, so
    // closing the tab right after a save loses nothing.
    if (!WebKeepSavedFile(name.c_str())) return;
    while (WebSavePending()) SleepMs(5);
}

void EndProgram(uint16_t exitCode) {
    DiscardCreatedFiles();
    CloseSpeaker();
    PresentNow();
    WebProgramEnded(exitCode);
    emscripten_force_exit(exitCode);
    __builtin_unreachable();
}
