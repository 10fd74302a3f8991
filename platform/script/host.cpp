// The scripted machine as a host of the PC core: its clock is virtual time,
// its events are the timeline's, its screen is page 0 itself. The core's
// operations read the timeline through it; waits move that time on.
#include "platform/pc/host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/host_calls.h"
#include "platform/pc/pc.h"
#include "platform/script/machine.h"

namespace {

// Operations that end a run only make sense inside one.
Script::Machine& Running(const char* operation) {
    if (!currentMachine) {
        std::fprintf(stderr, "zelvanor: %s called outside a scripted run\n", operation);
        std::abort();
    }
    return *currentMachine;
}

// The live hand's turn; it may end the run.
void HandTurn(Script::Machine& m, Script::HandMoment moment) {
    if (m.owner->hand && !m.owner->hand(moment)) throw ScriptStop{ScriptReturned, -1};
}

class ScriptHost final : public Host {
  public:
    double NowMs() override { return Current().owner->nowMs; }
    void OpenScreen() override { Current().owner->graphicsMode = true; }
    void CloseScreen() override { Current().owner->graphicsMode = false; }
    void Show(const Pc&, int, int) override {}
    bool ShowsPictures() override { return false; }

    // A look at the machine takes a moment of virtual time, so a loop that
    // only polls still reaches later events.
    void TakeEvents() override { Current().Poll(); }
    // An idle turn lasts until the timeline's next event (10 ms when none is
    // left); waiting on past the idle limit with nothing to come stalls the run.
    void WaitForInput(double) override {
        Script::Machine& m = Running("IdleWait");
        m.Catch();
        HandTurn(m, Script::HandIdle);
        double idle = 10;
        if (m.nextEvent < m.events.size())
            idle = std::max(m.events[m.nextEvent].atMs - m.owner->nowMs, 0.01);
        else if (m.owner->nowMs - m.lastEventMs > m.idleLimitMs)
            throw ScriptStop{ScriptStalled, -1};
        m.Advance(idle);
    }
    void Sleep(double ms) override { Current().Advance(std::max(ms, 0.0)); }

    bool MousePresent() override {
        Script::Machine& m = Current();
        m.Poll();
        return m.mousePresent;
    }

    void ToneStarted(uint16_t frequency) override {
        Script::Machine& m = Current();
        double now = m.owner->nowMs;
        if (m.toneOn)
            m.owner->tones.push_back({m.toneStartMs, m.toneFrequency, now - m.toneStartMs});
        m.toneOn = true;
        m.toneStartMs = now;
        m.toneFrequency = frequency;
    }
    void ToneStopped(double) override {
        Script::Machine& m = Current();
        if (!m.toneOn) return;
        m.owner->tones.push_back({m.toneStartMs, m.toneFrequency, m.owner->nowMs - m.toneStartMs});
        m.toneOn = false;
    }

    uint32_t SecondsOfDay() override {
        Script::Machine& m = Current();
        m.Poll();
        // The clock wraps at midnight, as the real one does.
        return static_cast<uint32_t>(
            (m.startSecondsOfDay + static_cast<uint64_t>(m.owner->nowMs / 1000)) % 86400);
    }
    uint32_t PackedDate() override {
        const Date& today = Current().today;
        return uint32_t(today.year) << 9 | uint32_t(today.month) << 5 | today.day;
    }
    // Seeded from the script, not the clock: a scripted run is the same every time.
    uint32_t FreshSeed() override { return Current().seed; }
    void TextLine(std::string_view line) override {
        std::string& out = Current().owner->textOutput;
        out.append(line);
        out.push_back('\n');
    }

    void FrameEnded() override {
        Script::Machine& m = Running("PaceFrame");
        uint64_t frame = ++m.owner->framesPaced;
        m.owner->mouseShown = ThePc().pointerShows;
        if (m.owner->onFrame && !m.owner->onFrame(frame)) throw ScriptStop{ScriptReturned, -1};
        HandTurn(m, Script::HandFrame);
    }

    [[noreturn]] void End(uint16_t exitCode) override {
        Running("EndProgram");
        throw ScriptStop{ScriptEnded, exitCode};
    }
};

}  // namespace

Host& DefaultHost() {
    static ScriptHost host;
    return host;
}

// ---------------------------------------------------------------- a run, text
// A scripted run is set up by its Script (the arguments, the rate), and
// Script::Run puts it away; a program run through RunProgram here plays on
// the timeline as it is.
bool HostBegin(CommandLine&, const std::string&, int&) {
    return true;
}

bool HostGoesOnWithout(CommandLine&, SessionAsked, const std::string&) {
    return false;
}

Host& HostForTimedemo(CommandLine&) {
    return DefaultHost();
}

void HostEnd(uint16_t) {}

void Bell() {
    Current().owner->textOutput.push_back('\a');
}

void PlatformError(std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::string& out = Current().owner->errorOutput;
    out.append(line);
    out.push_back('\n');
}

void FileSaved(const std::string&) {}
