// The platform operations as the scripted machine answers them: every query
// reads the timeline at the current virtual time, and waits move that time on.
// While a game is recorded the answers are kept; while one is replayed the
// recorded answers are given instead of the timeline's, as on the real machine.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/backend.h"
#include "platform/colours.h"
#include "platform/draw.h"
#include "platform/record/session.h"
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

void Stall() {
    throw ScriptStop{ScriptStalled, -1};
}

// The live hand's turn; it may end the run.
void HandTurn(Script::Machine& m, Script::HandMoment moment) {
    if (m.owner->hand && !m.owner->hand(moment)) throw ScriptStop{ScriptReturned, -1};
}

// A look at the machine's state: it sees every event due by now, and takes a
// moment of virtual time, so a loop that only polls still reaches later events.
template <typename Read>
auto Look(Read read) {
    Script::Machine& m = Current();
    m.Catch();
    auto value = read(m);
    m.Advance(0.01);
    return value;
}

}  // namespace

// ---------------------------------------------------------------- screen
uint8_t* ScreenMemory() {
    return scriptScreen;
}

void SetGraphicsMode() {
    Current().owner->graphicsMode = true;
    // Until a picture brings its own, the table is the BIOS's.
    LoadStartColours();
}

void SetTextMode() {
    Script::Machine& m = Current();
    m.owner->graphicsMode = false;
    LoadTextColours();
}

void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    Script::Machine& m = Current();
    m.dac[index][0] = red & 63;
    m.dac[index][1] = green & 63;
    m.dac[index][2] = blue & 63;
}

void GetDacEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
    Script::Machine& m = Current();
    red = m.dac[index][0];
    green = m.dac[index][1];
    blue = m.dac[index][2];
}

void PaceFrame() {
    Script::Machine& m = Running("PaceFrame");
    uint64_t frame = ++m.owner->framesPaced;
    Asked(AnswerFrame, TakeDrawCount());
    m.Catch();
    m.Advance(m.frameMs);
    if (m.owner->onFrame && !m.owner->onFrame(frame)) throw ScriptStop{ScriptReturned, -1};
    HandTurn(m, Script::HandFrame);
}

void IdleWait() {
    Script::Machine& m = Running("IdleWait");
    if (IsReplaying()) {
        m.Advance(TakeAnswer(AnswerIdle).value);
        return;
    }
    m.Catch();
    HandTurn(m, Script::HandIdle);
    double idle = 10;
    if (m.nextEvent < m.events.size())
        idle = std::max(m.events[m.nextEvent].atMs - m.owner->nowMs, 0.01);
    else if (m.owner->nowMs - m.lastEventMs > m.idleLimitMs)
        Stall();
    PutIdle(idle);
    m.Advance(idle);
}

// ---------------------------------------------------------------- mouse
bool MouseReset() {
    Script::Machine& m = Current();
    m.Poll();
    m.owner->mouseShown = 0;
    return Answered(AnswerMouseReset, [&] { return m.mousePresent; }) != 0;
}

void MouseSetSensitivity(uint16_t horizontal, uint16_t vertical) {
    Current().Poll();
    Asked(AnswerSensitivity, horizontal | uint32_t(vertical) << 16);
}

void MouseSetPosition(uint16_t x, uint16_t y) {
    Script::Machine& m = Current();
    m.Poll();
    Asked(AnswerSetPosition, x | uint32_t(y) << 16);
    m.mouseX = std::min<uint16_t>(x, 639);
    m.mouseY = std::min<uint16_t>(y, 199);
}

uint16_t MouseX() {
    return Look([](Script::Machine& m) {
        return uint16_t(Answered(AnswerMouseX, [&] { return m.mouseX; }));
    });
}

uint16_t MouseY() {
    return Look([](Script::Machine& m) {
        return uint16_t(Answered(AnswerMouseY, [&] { return m.mouseY; }));
    });
}

uint16_t MouseButtons() {
    return Look([](Script::Machine& m) {
        return uint16_t(Answered(AnswerButtons, [&] { return m.buttons; }));
    });
}

void MouseShow() {
    ++Current().owner->mouseShown;
}
void MouseHide() {
    --Current().owner->mouseShown;
}

// ---------------------------------------------------------------- keyboard
bool KeyWaiting() {
    return Look([](Script::Machine& m) {
        return Answered(AnswerKeyWaiting, [&] { return !m.keys.empty(); }) != 0;
    });
}

uint8_t GetKey() {
    Script::Machine& m = Running("GetKey");
    if (IsReplaying()) {
        // The recorded game's wait for the key, then the key.
        while (PeekAnswer() == AnswerIdle) IdleWait();
        uint8_t key = uint8_t(TakeAnswer(AnswerGetKey).value);
        m.Advance(0.01);
        return key;
    }
    m.Catch();
    if (m.keys.empty()) {
        // Jump to the next key of the timeline; the events before it happen too.
        auto next = std::find_if(
            m.events.begin() + static_cast<std::ptrdiff_t>(m.nextEvent), m.events.end(),
            [](const ScriptEvent& e) { return e.kind == EventKey || e.kind == EventExtended; });
        if (next == m.events.end()) Stall();
        if (next->atMs - m.owner->nowMs > m.idleLimitMs) Stall();
        m.Advance(std::max(next->atMs - m.owner->nowMs, 0.0));
    }
    uint8_t key = m.keys.front();
    m.keys.pop_front();
    PutAnswer(AnswerGetKey, key);
    m.Advance(0.01);
    return key;
}

uint8_t LastScanCode() {
    return Look([](Script::Machine& m) {
        return uint8_t(Answered(AnswerScanCode, [&] { return m.lastScan; }));
    });
}

// ---------------------------------------------------------------- speaker and waiting
void ToneOn(uint16_t frequency) {
    Script::Machine& m = Current();
    double now = m.owner->nowMs;
    if (m.toneOn) m.owner->tones.push_back({m.toneStartMs, m.toneFrequency, now - m.toneStartMs});
    m.toneOn = true;
    m.toneStartMs = now;
    m.toneFrequency = frequency;
}

void ToneOff() {
    Script::Machine& m = Current();
    if (!m.toneOn) return;
    m.owner->tones.push_back({m.toneStartMs, m.toneFrequency, m.owner->nowMs - m.toneStartMs});
    m.toneOn = false;
}

void WaitMs(uint16_t milliseconds) {
    Asked(AnswerWait, milliseconds);
    Current().Advance(milliseconds);
}

// ---------------------------------------------------------------- clock and calendar
TimeOfDay GetTimeOfDay() {
    Script::Machine& m = Current();
    m.Poll();
    // The clock wraps at midnight, as the real one does.
    uint32_t seconds = Answered(AnswerTime, [&] {
        return (m.startSecondsOfDay + static_cast<uint64_t>(m.owner->nowMs / 1000)) % 86400;
    });
    seconds %= 86400;
    return {static_cast<uint8_t>(seconds / 3600), static_cast<uint8_t>(seconds / 60 % 60),
            static_cast<uint8_t>(seconds % 60)};
}

Date GetDate() {
    const Date& today = Current().today;
    uint32_t date =
        Answered(AnswerDate, [&] { return today.year << 9 | today.month << 5 | today.day; });
    return Date{static_cast<uint8_t>(date & 31), static_cast<uint8_t>(date >> 5 & 15),
                static_cast<uint16_t>(date >> 9)};
}

// ---------------------------------------------------------------- random numbers
// Seeded from the script, not the clock: a scripted run is the same every time.
void SeedRandom() {
    Script::Machine& m = Current();
    m.random.seed(Answered(AnswerSeed, [&] { return m.seed; }));
}

uint16_t RandomBelow(uint16_t n) {
    if (n == 0) return 0;
    // A recorded game draws as the real machine does, so that either machine replays it.
    if (IsRecording() || IsReplaying()) {
        NoteRandomDraw();
        return DrawBelow(Current().random, n);
    }
    return static_cast<uint16_t>(
        std::uniform_int_distribution<uint32_t>(0, n - 1u)(Current().random));
}

// ---------------------------------------------------------------- command line, text, end
void PlatformStart(int, char**, const char*) {}

std::string ProgramArgument(int index) {
    const uint32_t asked = static_cast<uint32_t>(index);
    if (IsReplaying()) return TakeAnswerTo(AnswerArgument, asked).bytes;
    const auto& arguments = Current().arguments;
    std::string argument;
    if (index >= 1 && static_cast<size_t>(index) <= arguments.size())
        argument = arguments[static_cast<size_t>(index) - 1];
    PutAnswer(AnswerArgument, asked, 0, argument);
    return argument;
}

void WriteTextLine(std::string_view text) {
    // A replay's lines would tell of what the recorded run did ("saved level
    // 51") and the replay does not: it writes no file.
    if (IsReplaying()) return;
    std::string& out = Current().owner->textOutput;
    out.append(text);
    out.push_back('\n');
}

void Bell() {
    Current().owner->textOutput.push_back('\a');
}

void EndProgram(uint16_t exitCode) {
    Running("EndProgram");
    exitCode = EndRecordedGame(exitCode);
    DiscardCreatedFiles();
    throw ScriptStop{ScriptEnded, exitCode};
}

void PlatformError(std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::string& out = Current().owner->errorOutput;
    out.append(line);
    out.push_back('\n');
}

void FileSaved(const std::string&) {}
