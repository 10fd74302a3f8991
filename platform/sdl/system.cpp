// The desktop host: its start from the command line, its clock and calendar,
// text lines and the program's end, and the Host the PC core runs on.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/desktop/gamedir.h"
#include "platform/desktop/settings.h"
#include "platform/host_calls.h"
#include "platform/pc/host.h"
#include "platform/pc/pc.h"
#include "platform/platform.h"
#include "platform/record/info.h"
#include "platform/record/session.h"
#include "platform/record/timedemo.h"
#include "platform/sdl/console.h"
#include "platform/sdl/machine.h"

#ifndef ZELVANOR_VERSION
#define ZELVANOR_VERSION "unknown"
#endif

SdlMachine& TheSdlMachine() {
    static SdlMachine machine;
    return machine;
}

double NowMs() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

namespace {

class SdlHost final : public Host {
  public:
    double NowMs() override { return ::NowMs(); }
    void OpenScreen() override { OpenWindow(); }
    void CloseScreen() override { CloseWindow(); }
    void Show(const Pc& pc, int pointerColumn, int pointerRow) override {
        ShowOnWindow(pc, pointerColumn, pointerRow);
    }
    double RefreshPeriodMs() override { return ::RefreshPeriodMs(); }
    void TakeEvents() override {
        // A pass of play reads the mouse and the keys several times within a
        // few microseconds; a millisecond between reads of the window system
        // loses nothing a hand can do and spares most of the system calls.
        if (::NowMs() - TheSdlMachine().lastPumpMs >= 1.0) PumpEvents();
    }
    void WaitForInput(double ms) override { WaitForEvents(static_cast<int>(ms)); }
    void Sleep(double ms) override { SleepWithEvents(ms); }
    bool MousePresent() override {
        // A window system is the mouse: without one the program has ended.
        EnsureVideo();
        return true;
    }
    void ToneStarted(uint16_t frequency) override { StartTone(frequency); }
    void ToneStopped(double lengthMs) override { StopTone(lengthMs); }
    void TextLine(std::string_view line) override {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    [[noreturn]] void End(uint16_t exitCode) override {
        // The sound card's thread stops before anything it reads goes away.
        CloseSpeaker();
        // The window goes as at the switch to text: the mouse let go first.
        if (TheSdlMachine().videoReady) CloseWindow();
        SDL_Quit();
        std::fflush(stdout);
        std::fflush(stderr);
        ExitProgram(exitCode);
    }
};

}  // namespace

Host& DefaultHost() {
    static SdlHost host;
    return host;
}

void PlatformStart(int argc, char** argv, const char* programName) {
    SdlMachine& m = TheSdlMachine();
    if (programName) m.programName = programName;
    OpenConsole();
    m.options = ParseCommandLine(argc, argv);
    if (!m.options.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", m.programName.c_str(), m.options.error.c_str());
        ExitProgram(2);
    }
    if (m.options.help) {
        std::fputs(UsageText(m.programName.c_str()).c_str(), stdout);
        ExitProgram(0);
    }
    if (m.options.version) {
        std::printf("%s %s\n", m.programName.c_str(), ZELVANOR_VERSION);
        ExitProgram(0);
    }
    if (!m.options.info.empty()) {
        std::string text, error;
        if (!DescribeRecordingFile(m.options.info, text, error)) {
            std::fprintf(stderr, "%s: %s\n", m.programName.c_str(), error.c_str());
            std::exit(1);
        }
        std::fputs(text.c_str(), stdout);
        std::exit(0);
    }
    // The recording's own path is kept from where the program was started;
    // the session begins only in the game directory, where the data it
    // checks is.
    AbsoluteRecordingPath(m.options);
    ApplySavedSettings(m.options, m.programName, SettingsFile());
    EnterGameDirectory(m.options, m.programName);
    StartRecordedGame();
    Pc& pc = ThePc();
    // A path into the game directory as the name in it: a recording names no
    // directory of the machine it was made on.
    std::error_code ec;
    const std::filesystem::path gameDir = std::filesystem::current_path(ec);
    pc.arguments = m.options.rest;
    if (!ec)
        for (std::string& argument : pc.arguments) argument = InGameDirectory(argument, gameDir);
    pc.rate = m.options.rate;
    // The timedemo runs on a machine of its own: no window, no sound, no waits.
    if (!m.options.timedemo.empty()) SetHost(&TimedemoHost());
}

void AbsoluteRecordingPath(CommandLine& options) {
    for (std::string* path : {&options.record, &options.replay, &options.timedemo}) {
        if (path->empty() || std::filesystem::path(*path).is_absolute()) continue;
        std::error_code ec;
        const std::filesystem::path here = std::filesystem::current_path(ec);
        if (!ec) *path = (here / *path).string();
    }
}

void StartRecordedGame() {
    SdlMachine& m = TheSdlMachine();
    CommandLine& options = m.options;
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
    } else if (options.keepGames && m.programName == "zelvanor") {
        // The game keeps its last games in the game directory; a place that
        // takes none costs the player one line, never the game.
        if (!BeginKeptGame(KeptGamesDirectory, m.programName, ZELVANOR_VERSION,
                           static_cast<uint16_t>(options.rate), KeptGames, error))
            PlatformError(m.programName + ": " + error);
    }
    if (!ok) {
        std::fprintf(stderr, "%s: %s\n", m.programName.c_str(), error.c_str());
        ExitProgram(1);
    }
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

void FileSaved(const std::string&) {}
