// platform.h, written once for every host: the operations act on the PC
// core's state and ask the current answers (whichever the run put in use)
// for what the machine tells the program.
#include <algorithm>

#include "platform/host_calls.h"
#include "platform/pc/answers.h"
#include "platform/pc/colours.h"
#include "platform/pc/host.h"
#include "platform/pc/pc.h"
#include "platform/pc/random_draw.h"
#include "platform/platform.h"

// ---------------------------------------------------------------- screen
uint8_t* ScreenMemory() {
    return ThePc().screen.data();
}

void SetGraphicsMode() {
    Pc& pc = ThePc();
    // Until a picture brings its own, the table is the BIOS's.
    LoadStartColours();
    pc.graphics = true;
    pc.screenStale = true;
    TheHost().OpenScreen();
    ShowPage(ShowNow);
}

void SetTextMode() {
    Pc& pc = ThePc();
    TheHost().CloseScreen();
    HandLetGo();
    pc.graphics = false;
    pc.framePaced = false;
    LoadTextColours();
}

void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    auto& dac = ThePc().dac;
    // The registers keep 6 bits of each component.
    dac[3 * index] = red & 63;
    dac[3 * index + 1] = green & 63;
    dac[3 * index + 2] = blue & 63;
}

void GetDacEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
    const auto& dac = ThePc().dac;
    red = dac[3 * index];
    green = dac[3 * index + 1];
    blue = dac[3 * index + 2];
}

void PaceFrame() {
    CurrentAnswers().Frame();
    PaceToRate();
    TheHost().FrameEnded();
}

void IdleWait() {
    CurrentAnswers().Idle();
}

// ---------------------------------------------------------------- mouse
bool MouseReset() {
    Pc& pc = ThePc();
    pc.pointerShows = 0;
    pc.buttons.Clear();
    SetPointer(pc.pointer, 320, 100);
    return CurrentAnswers().MouseReset();
}

void MouseSetSensitivity(uint16_t horizontal, uint16_t vertical) {
    Pc& pc = ThePc();
    CurrentAnswers().Sensitivity(horizontal, vertical);
    // The driver's range is 0 to 100.
    pc.pointer.sensitivityX = std::min<uint16_t>(horizontal, 100);
    pc.pointer.sensitivityY = std::min<uint16_t>(vertical, 100);
}

void MouseSetPosition(uint16_t x, uint16_t y) {
    CurrentAnswers().PointerPlaced(x, y);
    SetPointer(ThePc().pointer, x, y);
}

uint16_t MouseX() {
    return CurrentAnswers().MouseX();
}

uint16_t MouseY() {
    return CurrentAnswers().MouseY();
}

uint16_t MouseButtons() {
    return CurrentAnswers().Buttons();
}

// The arrow is drawn over the picture at each showing, never into page 0, so
// showing and hiding it costs nothing until the screen is next shown.
void MouseShow() {
    ++ThePc().pointerShows;
}

void MouseHide() {
    --ThePc().pointerShows;
}

// ---------------------------------------------------------------- keyboard
bool KeyWaiting() {
    return CurrentAnswers().KeyWaiting();
}

uint8_t GetKey() {
    return CurrentAnswers().GetKey();
}

void HintTyping(TypingHint hint) {
    ThePc().typing = hint;
}

uint8_t LastScanCode() {
    return CurrentAnswers().ScanCode();
}

uint8_t ShiftState() {
    return CurrentAnswers().ShiftState();
}

// ---------------------------------------------------------------- speaker and waiting
void ToneOn(uint16_t frequency) {
    Pc& pc = ThePc();
    TheHost().ToneStarted(frequency);
    pc.toneOn = true;
    pc.toneStartMs = TheHost().NowMs();
}

void ToneOff() {
    Pc& pc = ThePc();
    if (!pc.toneOn) return;
    pc.toneOn = false;
    // The tone lasts as long as the program kept it on, measured here, even
    // if the sound card starts playing it a buffer later.
    TheHost().ToneStopped(TheHost().NowMs() - pc.toneStartMs);
}

void WaitMs(uint16_t milliseconds) {
    CurrentAnswers().Wait(milliseconds);
}

// ---------------------------------------------------------------- clock and calendar
TimeOfDay GetTimeOfDay() {
    uint32_t seconds = CurrentAnswers().SecondsOfDay() % 86400;
    return TimeOfDay{static_cast<uint8_t>(seconds / 3600), static_cast<uint8_t>(seconds / 60 % 60),
                     static_cast<uint8_t>(seconds % 60)};
}

Date GetDate() {
    uint32_t date = CurrentAnswers().PackedDate();
    return Date{static_cast<uint8_t>(date & 31), static_cast<uint8_t>(date >> 5 & 15),
                static_cast<uint16_t>(date >> 9)};
}

// ---------------------------------------------------------------- random numbers
void SeedRandom() {
    ThePc().generator.seed(CurrentAnswers().Seed());
}

// One rule on every machine, so a game played on one goes the same on another.
uint16_t RandomBelow(uint16_t n) {
    if (n == 0) return 0;
    CurrentAnswers().RandomDrawn();
    return DrawBelow(ThePc().generator, n);
}

// ---------------------------------------------------------------- command line, text, end
void WriteTextLine(std::string_view text) {
    CurrentAnswers().TextLine(text);
}

std::string ProgramArgument(int index) {
    return CurrentAnswers().Argument(index);
}

// ---------------------------------------------------------------- helper programs
bool StartHelper(std::string_view program, const std::vector<std::string>& arguments) {
    return CurrentAnswers().StartHelper(program, arguments);
}

bool HelperEnded(std::string& output) {
    return CurrentAnswers().HelperEnded(output);
}

void EndProgram(uint16_t exitCode) {
    exitCode = CurrentAnswers().ProgramEnds(exitCode);
    DiscardCreatedFiles();
    TheHost().End(exitCode);
    __builtin_unreachable();
}
