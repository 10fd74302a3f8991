// The scripted machine's insides, shared by the timeline (script.cpp) and the
// host it gives the PC core (host.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/script/script.h"

enum ScriptEventKind : uint8_t {
    EventMouse,
    EventButtons,
    EventKey,       // a character into the buffer, and its make code
    EventExtended,  // 0 and the scan code into the buffer
    EventScanCode,  // only the last scan code
    EventShift,     // the shift keys held: the BIOS's shift-state byte
};

struct ScriptEvent {
    double atMs;
    ScriptEventKind kind;
    uint16_t a;
    uint16_t b;
};

// Thrown through the program to end a run; only Script::Run catches it.
struct ScriptStop {
    ScriptEnd end;
    int exitCode;
};

struct Script::Machine {
    Script* owner = nullptr;

    // ---- the machine as set up before the run
    bool mousePresent = true;
    uint32_t startSecondsOfDay = 12 * 3600;
    Date today{16, 12, 2026};
    uint32_t seed = 1;
    std::vector<std::string> arguments;
    double frameRate = 70;  // 0: PaceFrame takes no time
    double timeLimitMs = 10 * 60 * 1000.0;
    double idleLimitMs = 60 * 1000.0;
    double cursorMs = 0;
    std::vector<ScriptEvent> events;  // in time order once the run starts

    // ---- the machine while it runs (the rest is the PC core's)
    size_t nextEvent = 0;
    double lastEventMs = 0;  // when the timeline last gave something
    bool toneOn = false;
    double toneStartMs = 0;
    uint16_t toneFrequency = 0;
    // Page 0 and the colour registers kept once the run is over.
    std::vector<uint8_t> screenAfterRun;
    std::array<uint8_t, 768> dacAfterRun{};

    void Add(ScriptEventKind kind, uint16_t a, uint16_t b = 0) {
        events.push_back({cursorMs, kind, a, b});
    }
    // Applies every event due at the current time.
    void Catch();
    // Moves virtual time on, applying what falls due; ends the run past the limit.
    void Advance(double ms);
    // A query that does not wait: the events due, then a sliver of time.
    void Poll();
};

// The machine of the run in progress (one at a time), or nullptr.
extern Script::Machine* currentMachine;
// The machine the operations act on: the running one, or an idle stand-in
// outside any run (so conversions and drawing work in plain unit tests).
Script::Machine& Current();
