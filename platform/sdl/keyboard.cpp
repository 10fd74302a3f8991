// The keyboard: the BIOS key buffer that typed characters and extended keys
// go into, and the controller's last scan code.
#include "platform/platform.h"
#include "platform/record/session.h"
#include "platform/sdl/keymap.h"
#include "platform/sdl/machine.h"

namespace {

// Alt+Enter and F12 belong to the machine: they never reach the program.
bool MachineKey(const SDL_KeyboardEvent& key) {
    if (key.keysym.scancode == SDL_SCANCODE_F12) return true;
    bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    return alt && (key.keysym.scancode == SDL_SCANCODE_RETURN ||
                   key.keysym.scancode == SDL_SCANCODE_KP_ENTER);
}

}  // namespace

void HandleKeyEvent(const SDL_Event& event) {
    Machine& m = TheMachine();
    if (IsReplaying() && event.type == SDL_TEXTINPUT) return;
    if (event.type == SDL_TEXTINPUT) {
        // The text of a key press follows its key-down event.
        if (!m.dropText) ForEachCp437(event.text.text, [&](uint8_t code) { m.keys.Push(code); });
        m.dropText = false;
        return;
    }
    const SDL_KeyboardEvent& key = event.key;
    if (IsReplaying()) {
        // The hand is ignored, but for Esc, which stops the replay.
        if (event.type == SDL_KEYDOWN && key.keysym.scancode == SDL_SCANCODE_ESCAPE)
            StopReplayByHand();
        if (!MachineKey(key)) return;
    }
    if (MachineKey(key)) {
        if (event.type == SDL_KEYDOWN && !key.repeat) {
            if (key.keysym.scancode == SDL_SCANCODE_F12)
                AskScreenshot();
            else
                ToggleFullscreen();
        }
        return;
    }
    SDL_Scancode scancode = key.keysym.scancode;
    if (uint8_t make = Set1FromScancode(scancode))
        m.scanCodes.Key(make, event.type == SDL_KEYDOWN, NowMs());
    if (event.type != SDL_KEYDOWN) return;
    // Held keys repeat here as the BIOS repeated them.
    BufferedKey buffered = BufferedKeyFromPress(scancode, key.keysym.sym, key.keysym.mod);
    m.dropText = buffered.dropsText;
    if (buffered.kind == BufferedKey::KindCharacter)
        m.keys.Push(buffered.code);
    else if (buffered.kind == BufferedKey::KindExtended)
        m.keys.PushExtended(buffered.code);
}

bool KeyWaiting() {
    PollEvents();
    return Answered(AnswerKeyWaiting, [] { return !TheMachine().keys.Empty(); }) != 0;
}

uint8_t GetKey() {
    Machine& m = TheMachine();
    PumpEvents();
    if (IsReplaying()) {
        // The recorded game's wait for the key, at its pace.
        while (PeekAnswer() == AnswerIdle) IdleWait();
        return uint8_t(TakeAnswer(AnswerGetKey).value);
    }
    while (m.keys.Empty()) IdleWait();
    uint8_t key = m.keys.Pop();
    PutAnswer(AnswerGetKey, key);
    return key;
}

uint8_t LastScanCode() {
    PollEvents();
    return uint8_t(Answered(AnswerScanCode, [] { return TheMachine().scanCodes.Read(NowMs()); }));
}
