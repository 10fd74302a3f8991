// The PC core's state, what a hand does to it, and the rules of time every
// host shares: when page 0 is shown, how a frame is paced, how a wait sleeps.
#include "platform/pc/pc.h"

#include <algorithm>

#include "platform/pc/answers.h"
#include "platform/pc/host.h"
#include "platform/platform.h"

namespace {
Host* currentHost = nullptr;
}  // namespace

// Each host library gives the host its programs run on when nothing else was set.
Host& DefaultHost();

Host& TheHost() {
    return currentHost ? *currentHost : DefaultHost();
}

void SetHost(Host* host) {
    currentHost = host;
}

Pc& ThePc() {
    static Pc pc;
    return pc;
}

void ResetPc() {
    ThePc() = Pc{};
}

// ---------------------------------------------------------------- the hand
void HandMoved(double dx, double dy, int pictureWidth, int pictureHeight) {
    if (!HandCounts()) return;
    Pc& pc = ThePc();
    if (pc.pointerShows > 0)
        MoveShownPointer(pc.pointer, dx, dy, pictureWidth, pictureHeight);
    else
        MovePointer(pc.pointer, dx, dy, pictureWidth, pictureHeight);
}

void HandPointedAt(double across, double down) {
    if (!HandCounts()) return;
    Pc& pc = ThePc();
    PlacePointer(pc.pointer, across, down, pc.pointerShows > 0);
}

void HandButton(uint16_t bit, bool down) {
    if (!HandCounts()) return;
    Pc& pc = ThePc();
    if (down)
        pc.buttons.Down(bit, TheHost().NowMs());
    else
        pc.buttons.Up(bit, TheHost().NowMs());
}

void HandKey(KeyUsage key, char letter, uint16_t modifiers, bool down) {
    if (!HandCounts()) {
        // The viewer of a recorded game stops it with Esc, a normal end.
        if (down && !CurrentAnswers().ViewerKey(key, modifiers) && key == KeyEscape)
            HandClosedWindow();
        return;
    }
    Pc& pc = ThePc();
    if (uint8_t make = Set1FromKey(key)) pc.scanCodes.Key(make, down, TheHost().NowMs());
    pc.shiftState = ShiftStateAfter(pc.shiftState, key, modifiers, down);
    if (!down) return;
    // Held keys repeat here as the BIOS repeated them.
    BufferedKey buffered = BufferedKeyFromPress(key, letter, modifiers);
    pc.dropText = buffered.dropsText;
    if (buffered.kind == BufferedKey::KindCharacter)
        pc.keys.Push(buffered.code);
    else if (buffered.kind == BufferedKey::KindExtended)
        pc.keys.PushExtended(buffered.code);
}

void HandText(std::string_view utf8) {
    if (!HandCounts()) return;
    Pc& pc = ThePc();
    if (!pc.dropText) ForEachTypedCharacter(utf8, [&](uint8_t code) { pc.keys.Push(code); });
    pc.dropText = false;
}

void HandStepped(double dx, double dy) {
    if (!HandCounts()) return;
    PointerMotion& pointer = ThePc().pointer;
    pointer.x = std::clamp(pointer.x + dx, 0.0, 639.0);
    pointer.y = std::clamp(pointer.y + dy, 0.0, 199.0);
}

void HandClosedWindow() {
    // Closing the window is the player's way out: at once, a normal end (of
    // a recording, or of a recorded game's showing stopped by its viewer).
    ThePc().windowClosed = true;
    EndProgram(0);
}

void HandLetGo() {
    // Buttons and shift keys held when the host lost the mouse or the keyboard
    // would otherwise stay down for ever.
    ThePc().buttons.Clear();
    ThePc().shiftState = 0;
}

// ---------------------------------------------------------------- showing
void ShowPage(ShowMoment moment) {
    Pc& pc = ThePc();
    Host& host = TheHost();
    const double now = host.NowMs();
    // A paced frame is shown as it ends: it is the picture the player is
    // meant to see, once each. Elsewhere (a loop that polls, a wait, an
    // unpaced frame) once a display refresh, a little early so that no
    // refresh is missed: more often no one could see it.
    if (moment == ShowWhileBusy && now - pc.lastShown < host.RefreshPeriodMs() * 0.9) return;
    pc.lastShown = now;
    // Comparing and copying page 0 costs a recorded game shown without a
    // screen more than a pass of play.
    if (!pc.graphics || !host.ShowsPictures()) return;
    int pointer = pc.pointerShows > 0 ? PointerX(pc.pointer) / 2 + 320 * PointerY(pc.pointer) : -1;
    bool same = !pc.screenStale && pointer == pc.shownPointer && pc.dac == pc.shownDac &&
                pc.screen == pc.shownScreen;
    if (same) return;
    host.Show(pc, pointer >= 0 ? pointer % 320 : -1, pointer >= 0 ? pointer / 320 : -1);
    pc.shownScreen = pc.screen;
    pc.shownDac = pc.dac;
    pc.shownPointer = pointer;
    pc.screenStale = false;
}

// ---------------------------------------------------------------- time
void LookAtHand() {
    TheHost().TakeEvents();
    ShowPage(ShowWhileBusy);
}

void PaceToRate() {
    Pc& pc = ThePc();
    Host& host = TheHost();
    if (pc.rate <= 0) {
        // Unpaced: the program runs flat out; the screen follows at its own rate.
        host.TakeEvents();
        ShowPage(ShowWhileBusy);
        return;
    }
    ShowPage(ShowFrameEnd);
    const double period = 1000.0 / pc.rate;
    const double now = host.NowMs();
    if (!pc.framePaced || now - pc.nextFrame > period) {
        // First frame, or late by more than a frame: count again from now
        // rather than rushing to catch up.
        pc.nextFrame = now + period;
        pc.framePaced = true;
    } else {
        pc.nextFrame += period;
    }
    // The hand as it is at the start of the next pass, whose reads of the
    // mouse and the keys then need no other look at the host's events.
    host.Sleep(pc.nextFrame - now);
}

void SleepShowing(double ms) {
    Host& host = TheHost();
    const double deadline = host.NowMs() + ms;
    // In slices, so a long wait keeps the screen (the intro's frames) and the
    // window alive; the last slice ends on the deadline itself.
    for (;;) {
        ShowPage(ShowWhileBusy);
        double left = deadline - host.NowMs();
        if (left <= 0) break;
        host.Sleep(std::min(left, 10.0));
    }
}

void WaitOut(uint16_t milliseconds) {
    // A beep's wait (5 or 10 ms) must not grow by the time a showing takes:
    // only the longer waits show page 0 meanwhile.
    if (milliseconds < 20)
        TheHost().Sleep(milliseconds);
    else
        SleepShowing(milliseconds);
}
