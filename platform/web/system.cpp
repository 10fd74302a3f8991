// The browser host: its start from the page's arguments (a game recorded, or
// a recorded one played back), its clock and calendar, text lines, the saved
// files kept in the browser's storage, the program's end, and the Host the PC
// core runs on.
#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "platform/command_line.h"
#include "platform/host_calls.h"
#include "platform/pc/answers.h"
#include "platform/pc/host.h"
#include "platform/pc/local_clock.h"
#include "platform/pc/pc.h"
#include "platform/platform.h"
#include "platform/web/machine.h"

#ifndef ZELVANOR_VERSION
#define ZELVANOR_VERSION "unknown"
#endif

namespace {
// The machine's time stands still while the page is hidden (another tab, a
// locked phone): the game is where it was when the player comes back, and no
// ball falls unseen. The browser slows a hidden page's timers, nothing more.
double hiddenSince = -1;  // the browser's time the page was hidden, or -1
double hiddenMs = 0;      // the time it spent hidden before
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void WebPageHidden(int hidden) {
    const double now = emscripten_get_now();
    if (hidden && hiddenSince < 0) {
        hiddenSince = now;
    } else if (!hidden && hiddenSince >= 0) {
        hiddenMs += now - hiddenSince;
        hiddenSince = -1;
    }
}

double NowMs() {
    return (hiddenSince >= 0 ? hiddenSince : emscripten_get_now()) - hiddenMs;
}

bool PageHidden() {
    return hiddenSince >= 0;
}

namespace {

std::string programName = "zelvanor";
uint32_t framesPaced = 0;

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
EM_JS(void, WebCaption, (const char* text, int length), {
    if (Module.zelvanorCaption) Module.zelvanorCaption(UTF8ToString(text, length));
});
EM_JS(void, WebRunAgainFrom, (const char* seconds), {
    if (Module.zelvanorRunAgainFrom) Module.zelvanorRunAgainFrom(UTF8ToString(seconds));
});
// The page is told of a recorded game it offered that cannot be played back
// (a game is played instead), and of what the run's end tells besides its
// exit code (a JSON object; none for a game played here).
EM_JS(void, WebRecordingRefused, (const char* why), {
    if (Module.zelvanorRecordingRefused) Module.zelvanorRecordingRefused(UTF8ToString(why));
});
EM_JS(void, WebRunEnded, (const char* told), {
    if (Module.zelvanorRunEnded) Module.zelvanorRunEnded(JSON.parse(UTF8ToString(told)));
});

// Where the page asks the game to be recorded; a game played because the
// recorded one offered was refused is recorded there too. The page reads it
// at the end and keeps it as the last game played.
constexpr const char* LastGamePath = "/recordings/last.zrec";
// A timedemo in the page (a recorded game given with &fast): the recorded
// game as fast as the browser runs it, on a clock that moves only by the
// program's waits, with nothing drawn or heard until the end, so that a test
// plays minutes of a recorded game in seconds and the browser still gets a
// turn now and then.
bool fast = false;
double fastNowMs = 0;

// The page asked for the game to end as a closed window ends it (a file
// dropped to be played instead): the game is recorded and kept, as it stands.
bool closeAsked = false;
void EndIfAsked() {
    if (closeAsked) HandClosedWindow();
}

class WebHost final : public Host {
  public:
    double NowMs() override { return fast ? fastNowMs : ::NowMs(); }
    void OpenScreen() override { ShowCanvas(true); }
    void CloseScreen() override { ShowCanvas(false); }
    void Show(const Pc& pc, int pointerColumn, int pointerRow) override {
        DrawCanvas(pc, pointerColumn, pointerRow);
    }
    bool ShowsPictures() override { return !fast; }
    void TakeEvents() override {
        YieldIfBusy();
        HandViewerPresses();
        EndIfAsked();
    }
    void WaitForInput(double ms) override {
        Wait(ms);
        HandViewerPresses();
        EndIfAsked();
    }
    // The title's and the intro's screens pace themselves by sleeps alone.
    void Sleep(double ms) override {
        Wait(ms);
        HandViewerPresses();
    }
    bool MousePresent() override { return true; }
    // The time of day runs on the machine's time, which stands still while
    // the page is hidden, so a level's clock loses nothing to another tab.
    uint32_t SecondsOfDay() override {
        if (clockStartMs < 0) {
            clockStartMs = NowMs();
            clockStartSeconds = LocalSecondsOfDay();
        }
        const double elapsed = std::max(0.0, NowMs() - clockStartMs) / 1000;
        return static_cast<uint32_t>((clockStartSeconds + static_cast<uint64_t>(elapsed)) % 86400);
    }
    void ToneStarted(uint16_t frequency) override {
        if (!fast) StartTone(frequency);
    }
    void ToneStopped(double lengthMs) override {
        if (!fast) StopTone(lengthMs);
    }
    void TextLine(std::string_view line) override {
        WebTextLine(line.data(), static_cast<int>(line.size()));
    }
    // Where a watched game stands, for the page's bar (zelvanor-viewer.js).
    void Caption(std::string_view text) override {
        if (!fast) WebCaption(text.data(), static_cast<int>(text.size()));
    }
    // A seek back: the page starts the game again there (--from), the way
    // it starts a game it was given.
    void RunAgainFrom(double seconds) override {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", seconds);
        WebRunAgainFrom(text);
    }
    void FrameEnded() override { ++framesPaced; }
    [[noreturn]] void End(uint16_t exitCode) override {
        CloseSpeaker();
        RemoveInputHandlers();
        // The last picture stays on the canvas, a timedemo's too.
        fast = false;
        ShowPage(ShowNow);
        const std::string told = CurrentAnswers().EndTold(exitCode);
        if (!told.empty()) WebRunEnded(told.c_str());
        WebProgramEnded(exitCode);
        emscripten_force_exit(exitCode);
        __builtin_unreachable();
    }

  private:
    double clockStartMs = -1;
    uint32_t clockStartSeconds = 0;
    static void Wait(double ms) {
        if (!fast) return SleepMs(ms);
        fastNowMs += std::max(ms, 0.0);
        YieldIfBusy();  // by the real clock
    }
};

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void WebCloseGame() {
    closeAsked = true;
}

// The frames the program has paced so far (the benchmark's count of passes).
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t WebFramesPaced() {
    return framesPaced;
}

Host& DefaultHost() {
    static WebHost host;
    return host;
}

bool HostBegin(CommandLine& options, const std::string& program, int&) {
    programName = program;
    // The page passes the display options like a command line (?rate=35 gives --rate 35).
    if (!options.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", programName.c_str(), options.error.c_str());
        options.rate = CommandLine{}.rate;
    }
    // The page records every game itself (--record): the game keeps none of its own.
    options.keepGames = false;
    // Emscripten starts with a umask of 0777: created files would have no
    // permission at all, and could not even be read back.
    umask(022);
    // In the game directory, where the data a recorded game's showing checks is.
    WebRestoreSavedFiles();
    InstallInputHandlers(programName);
    return true;
}

// The page gives --record (every game of the game's page, so the last one
// can always be downloaded) or a recorded game it was offered. A recording
// offered that cannot be played back is told to the page, and a game is
// played and recorded instead.
bool HostGoesOnWithout(CommandLine& options, SessionAsked asked, const std::string& error) {
    if (asked == SessionGivenGame) {
        WebRecordingRefused(error.c_str());
        options.record = LastGamePath;
    } else {
        PlatformError(programName + ": " + error + " (the game is not recorded)");
    }
    return true;
}

Host& HostForTimedemo(CommandLine&) {
    fast = true;
    return DefaultHost();
}

void HostEnd(uint16_t exitCode) {
    DefaultHost().End(exitCode);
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
