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
    void Caption(std::string_view text) override {
        SdlMachine& m = TheSdlMachine();
        if (m.window)
            SDL_SetWindowTitle(
                m.window, (text.empty() ? "Zelvanor" : "Zelvanor " + std::string(text)).c_str());
    }
    void TextLine(std::string_view line) override {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    [[noreturn]] void End(uint16_t exitCode) override { throw RunEnded{exitCode}; }
};

}  // namespace

Host& DefaultHost() {
    static SdlHost host;
    return host;
}

bool HostBegin(CommandLine& options, const std::string& program, int& exitCode) {
    SdlMachine& m = TheSdlMachine();
    m.programName = program;
    OpenConsole();
    m.options = options;
    if (!options.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), options.error.c_str());
        exitCode = 2;
        return false;
    }
    if (options.help) {
        std::fputs(UsageText(program.c_str()).c_str(), stdout);
        return false;
    }
    if (options.version) {
        std::printf("%s %s\n", program.c_str(), ZELVANOR_VERSION);
        return false;
    }
    if (!options.info.empty()) {
        std::string text, error;
        exitCode = DescribeRecordingFile(options.info, text, error) ? 0 : 1;
        if (exitCode == 0)
            std::fputs(text.c_str(), stdout);
        else
            std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
        return false;
    }
    // The recording's own path is kept from where the program was started;
    // the session begins only in the game directory, where the data it
    // checks is.
    AbsoluteRecordingPath(options);
    ApplySavedSettings(options, program, SettingsFile());
    if (!EnterGameDirectory(options, program)) {
        exitCode = 1;
        return false;
    }
    // A path into the game directory as the name in it: a recording names no
    // directory of the machine it was made on.
    std::error_code ec;
    const std::filesystem::path gameDir = std::filesystem::current_path(ec);
    if (!ec)
        for (std::string& argument : options.rest) argument = InGameDirectory(argument, gameDir);
    m.options = options;
    return true;
}

bool HostGoesOnWithout(CommandLine&, SessionAsked, const std::string&) {
    return false;
}

Host& HostForTimedemo(CommandLine& options) {
    // No window, no sound, no waits.
    options.rate = 0;
    return TimedemoHost();
}

void HostEnd(uint16_t exitCode) {
    SdlMachine& m = TheSdlMachine();
    // The sound card's thread stops before anything it reads goes away.
    CloseSpeaker();
    // The window goes as at the switch to text: the mouse let go first.
    if (m.videoReady) CloseWindow();
    SDL_Quit();
    std::fflush(stdout);
    std::fflush(stderr);
    TellUnreadWords(exitCode);
}

void AbsoluteRecordingPath(CommandLine& options) {
    for (std::string* path : {&options.record, &options.replay, &options.timedemo}) {
        if (path->empty() || std::filesystem::path(*path).is_absolute()) continue;
        std::error_code ec;
        const std::filesystem::path here = std::filesystem::current_path(ec);
        if (!ec) *path = (here / *path).string();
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
