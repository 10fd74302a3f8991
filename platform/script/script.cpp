// The scripted machine's timeline and its run: a test lists the inputs with
// their times, runs a program, and reads back what the machine did.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host_calls.h"
#include "platform/pc/pc.h"
#include "platform/record/session.h"
#include "platform/script/machine.h"

// Plays a scripted list of inputs into the PC core in virtual time and keeps the results for the
// test to read. The chained setters fill a Machine's settings and queue events at a moving cursor;
// Run sorts the events, resets the core, and calls the program. While it runs, the host's
// operations reach the machine through Current(), and as they move time on, Catch applies the
// events that have fallen due. A run ends when the program returns or a ScriptStop unwinds it, and
// Screen and Dac then read the picture it left.
Script::Machine* currentMachine = nullptr;
// The machine that ran last: the live page 0 is still its screen.
static Script::Machine* lastMachine = nullptr;

namespace {

// The keyboard's make code (PC scan code set 1) of a typed character; 0 when
// the table does not know the key.
uint8_t MakeCode(uint8_t character) {
    // A key's code is its row's first code plus its place in the row: 'D' is lowered to 'd', third
    // in the row that starts at 30, so it gives 32.
    static const char* const rows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const uint8_t rowStart[] = {2, 16, 30, 44};
    uint8_t lower = (character >= 'A' && character <= 'Z') ? character - 'A' + 'a' : character;
    for (int row = 0; row < 4; ++row) {
        const char* found = std::strchr(rows[row], lower);
        // The zero test matters because strchr also finds a string's terminator: character 0 would
        // otherwise match the digit row and give 12.
        if (lower != 0 && found) return static_cast<uint8_t>(rowStart[row] + (found - rows[row]));
    }
    switch (character) {
        case 27:
            return 1;
        case 8:
            return 14;
        case 9:
            return 15;
        case 13:
            return 28;
        case ' ':
            return 57;
        default:
            return 0;
    }
}

}  // namespace

// An event due exactly now counts as due. nextEvent only moves forward, so each event is applied
// once, and this relies on Run having sorted them.
void Script::Machine::Catch() {
    Pc& pc = ThePc();
    while (nextEvent < events.size() && events[nextEvent].atMs <= owner->nowMs) {
        const ScriptEvent& event = events[nextEvent++];
        // The event's own time, not the present one: after a long step the idle limit is still
        // counted from when the input was due.
        lastEventMs = event.atMs;
        switch (event.kind) {
            case EventMouse:
                SetPointer(pc.pointer, event.a, event.b);
                break;
            case EventButtons:
                pc.buttons.Set(event.a);
                break;
            case EventKey:
                pc.keys.Push(static_cast<uint8_t>(event.a));
                pc.scanCodes.Set(MakeCode(static_cast<uint8_t>(event.a)));
                break;
            case EventExtended:
                pc.keys.PushExtended(static_cast<uint8_t>(event.a));
                pc.scanCodes.Set(static_cast<uint8_t>(event.a));
                break;
            case EventScanCode:
                pc.scanCodes.Set(static_cast<uint8_t>(event.a));
                break;
            case EventShift:
                pc.shiftState = static_cast<uint8_t>(event.a);
                break;
        }
    }
}

// A long step applies all the events it passes in one go, with the clock already at its end. The
// limit is checked first, so a step beyond it ends the run before those events reach the core.
void Script::Machine::Advance(double ms) {
    owner->nowMs += ms;
    if (owner->nowMs > timeLimitMs) throw ScriptStop{ScriptTimedOut, -1};
    Catch();
}

void Script::Machine::Poll() {
    Catch();
    Advance(0.01);
}

Script::Machine& Current() {
    if (currentMachine) return *currentMachine;
    // Made on first use and kept for the life of the process, so what one call outside a run
    // changes in it, its time included, is still there for the next.
    static Script idle;
    return *idle.machine;
}

Script::Script() : machine(new Machine) {
    machine->owner = this;
}

Script::~Script() {
    delete machine;
}

Script& Script::NoMouse() {
    machine->mousePresent = false;
    return *this;
}

// Taken modulo a day, so 24:00:00 starts at midnight.
Script& Script::StartTime(uint8_t hours, uint8_t minutes, uint8_t seconds) {
    machine->startSecondsOfDay = (hours * 3600u + minutes * 60u + seconds) % 86400u;
    return *this;
}

Script& Script::Today(uint8_t day, uint8_t month, uint16_t year) {
    machine->today = {day, month, year};
    return *this;
}

Script& Script::Seed(uint32_t seed) {
    machine->seed = seed;
    return *this;
}

Script& Script::Arguments(std::vector<std::string> args) {
    machine->arguments = std::move(args);
    return *this;
}

Script& Script::FrameRate(double framesPerSecond) {
    machine->frameRate = std::max(framesPerSecond, 0.0);
    return *this;
}

Script& Script::TimeLimitMs(double ms) {
    machine->timeLimitMs = ms;
    return *this;
}

Script& Script::IdleLimitMs(double ms) {
    machine->idleLimitMs = ms;
    return *this;
}

// The cursor may go back as well as forward, since Run puts the events in order; adding an event
// does not move it.
Script& Script::At(double ms) {
    machine->cursorMs = ms;
    return *this;
}

Script& Script::After(double ms) {
    machine->cursorMs += ms;
    return *this;
}

Script& Script::Mouse(uint16_t x, uint16_t y) {
    machine->Add(EventMouse, std::min<uint16_t>(x, 639), std::min<uint16_t>(y, 199));
    return *this;
}

Script& Script::Buttons(uint16_t state) {
    machine->Add(EventButtons, state);
    return *this;
}

// From a cursor at 100 the press falls at 100, the release at 150, and the cursor ends at 200, so
// clicks in a row stay apart.
Script& Script::Click() {
    Buttons(ButtonsLeft).After(50).Buttons(ButtonsNone);
    return After(50);
}

Script& Script::RightClick() {
    Buttons(ButtonsRight).After(50).Buttons(ButtonsNone);
    return After(50);
}

Script& Script::Key(uint8_t character) {
    machine->Add(EventKey, character);
    return *this;
}

Script& Script::ExtendedKey(uint8_t scanCode) {
    machine->Add(EventExtended, scanCode);
    return *this;
}

Script& Script::Type(const std::string& text) {
    for (char c : text) Key(static_cast<uint8_t>(c)).After(20);
    return *this;
}

// "ab" from 0 gives a at 0, b at 20, Enter at 40, and leaves the cursor at 140.
Script& Script::TypeLine(const std::string& text) {
    Type(text).Key(13);
    return After(100);
}

Script& Script::ScanCode(uint8_t code) {
    machine->Add(EventScanCode, code);
    return *this;
}

Script& Script::EscDown() {
    return ScanCode(ScanEsc);
}

// In scan code set 1 a key's release is its make code with the top bit set, hence 128 more.
Script& Script::EscUp() {
    return ScanCode(ScanEsc + 128);
}

Script& Script::HoldShiftKeys(uint8_t state) {
    machine->Add(EventShift, state);
    return *this;
}

ScriptEnd Script::Run(const std::function<void()>& program) {
    if (currentMachine) {
        std::fputs("zelvanor: a scripted run was started inside another one\n", stderr);
        std::abort();
    }
    Machine& m = *machine;
    // Stable, so events given for the same moment keep the script's order: a Mouse followed by
    // Buttons moves the pointer before the press.
    std::stable_sort(m.events.begin(), m.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.atMs < b.atMs; });
    // The reset comes before the seed, rate and arguments are set, since it would undo them.
    ResetPc();
    Pc& pc = ThePc();
    pc.generator.seed(m.seed);
    pc.rate = m.frameRate;
    pc.arguments = m.arguments;
    nowMs = 0;
    TakeIoResult();  // an earlier run's failure is not this machine's
    currentMachine = &m;
    lastMachine = &m;

    // Whatever way the run ends, the machine is put away: a sounding tone is
    // recorded, files left open are closed (created ones discarded), a
    // recorded game's session ends.
    auto finish = [&] {
        if (m.toneOn) tones.push_back({m.toneStartMs, m.toneFrequency, nowMs - m.toneStartMs});
        m.toneOn = false;
        DiscardCreatedFiles();
        EndSession();
        mouseShown = pc.pointerShows;
        // The core is shared and the next run resets it, so the picture and colours are copied out
        // here for Screen and Dac.
        m.screenAfterRun.assign(pc.screen.begin(), pc.screen.end());
        m.dacAfterRun = pc.dac;
        // Last, so that the steps above still act on this machine; until it is cleared another Run
        // aborts.
        currentMachine = nullptr;
    };
    ScriptEnd end = ScriptReturned;
    try {
        program();
    } catch (const ScriptStop& stop) {
        end = stop.end;
        // Only EndProgram's stop carries a real exit code; the others hold -1, and exitCode is
        // left as it was.
        if (stop.end == ScriptEnded) exitCode = stop.exitCode;
    } catch (...) {
        // An exception of the program's own, such as a failed test's, goes on to the caller, but
        // only after the machine is put away, or the next Run would abort.
        finish();
        throw;
    }
    finish();
    return end;
}

// The calls ending in Now act on the core at once, past the timeline and without taking virtual
// time.
void Script::PointerNow(uint16_t x, uint16_t y) {
    SetPointer(ThePc().pointer, x, y);
    machine->lastEventMs = nowMs;  // the hand gave something: the program is not stalled
}

void Script::ButtonsNow(uint16_t state) {
    ThePc().buttons.Set(state);
    machine->lastEventMs = nowMs;
}

void Script::KeyNow(uint8_t character) {
    ThePc().keys.Push(character);
    ThePc().scanCodes.Set(MakeCode(character));
    machine->lastEventMs = nowMs;
}

void Script::ScanCodeNow(uint8_t code) {
    ThePc().scanCodes.Set(code);
    machine->lastEventMs = nowMs;
}

uint16_t Script::PointerX() const {
    return ::PointerX(ThePc().pointer);
}

const uint8_t* Script::Screen() const {
    // The live screen serves until another machine runs, then the copy does. A pointer taken while
    // it was live goes on showing the core's screen, so ask again after another run.
    if (lastMachine == machine || machine->screenAfterRun.empty()) return ThePc().screen.data();
    return machine->screenAfterRun.data();
}

void Script::Dac(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) const {
    bool live = lastMachine == machine || machine->screenAfterRun.empty();
    const auto& dac = live ? ThePc().dac : machine->dacAfterRun;
    // Three bytes to a colour: entry 5 is at 15, 16 and 17.
    red = dac[3 * index];
    green = dac[3 * index + 1];
    blue = dac[3 * index + 2];
}
