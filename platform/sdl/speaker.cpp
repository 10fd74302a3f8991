// The PC speaker on the sound card, and the millisecond wait that times its beeps.
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "platform/record/session.h"
#include "platform/sdl/machine.h"
#include "platform/sdl/tones.h"

namespace {

constexpr int SampleRate = 44100;

struct Speaker {
    bool tried = false;
    SDL_AudioDeviceID device = 0;
    std::unique_ptr<ToneQueue> tones;
    Clock::time_point toneStart{};
    bool toneOn = false;
    std::string failure;  // why there is no sound, told once
};

Speaker speaker;

void FillAudio(void* user, Uint8* stream, int bytes) {
    static_cast<ToneQueue*>(user)->Mix(reinterpret_cast<int16_t*>(stream),
                                       bytes / static_cast<int>(sizeof(int16_t)));
}

// Opens the sound card (once). Without one the game runs silent; why is told
// at the first tone, so a program that never sounds one says nothing.
bool OpenSpeaker() {
    if (speaker.tried) return speaker.device != 0;
    speaker.tried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        speaker.failure = std::string("no sound (") + SDL_GetError() + "); playing on without it";
        return false;
    }
    speaker.tones = std::make_unique<ToneQueue>(SampleRate);
    SDL_AudioSpec want{};
    want.freq = SampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    // About 12 ms: a beep is heard at most that late, plus the card's own delay.
    want.samples = 512;
    want.callback = FillAudio;
    want.userdata = speaker.tones.get();
    speaker.device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (speaker.device == 0) {
        speaker.failure = std::string("cannot open the sound device (") + SDL_GetError() +
                          "); playing on without sound";
        return false;
    }
    SDL_PauseAudioDevice(speaker.device, 0);
    return true;
}

}  // namespace

void PrepareSpeaker() {
    OpenSpeaker();
}

void ToneOn(uint16_t frequency) {
    if (IsTimedemo()) return;  // silent, and no sound card opened
    if (!OpenSpeaker()) {
        if (!speaker.failure.empty())
            std::fprintf(stderr, "%s: %s\n", TheMachine().programName.c_str(),
                         speaker.failure.c_str());
        speaker.failure.clear();
        return;
    }
    speaker.tones->Start(frequency);
    speaker.toneStart = Clock::now();
    speaker.toneOn = true;
}

void ToneOff() {
    if (!speaker.toneOn) return;
    speaker.toneOn = false;
    // The tone lasts as long as the program kept it on, measured here, even
    // if the card started playing it a buffer later.
    std::chrono::duration<double> length = Clock::now() - speaker.toneStart;
    speaker.tones->Stop(static_cast<uint32_t>(length.count() * SampleRate + 0.5));
}

void CloseSpeaker() {
    if (speaker.device != 0) SDL_CloseAudioDevice(speaker.device);
    speaker.device = 0;
}

void WaitMs(uint16_t milliseconds) {
    if (IsTimedemo()) {
        Asked(AnswerWait, milliseconds);
        return;
    }
    auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    // A beep's wait (5 or 10 ms) must not grow by the time a showing takes:
    // only the longer waits (the intro's frames) show page 0 meanwhile.
    bool show = milliseconds >= 20;
    // Sleep in slices, handling events between them, so a long wait leaves
    // the window responsive; the last slice ends on the deadline itself.
    for (;;) {
        PumpEvents();
        if (show) PresentIfDue(RefreshPeriodMs());
        auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) break;
        std::this_thread::sleep_for(std::min<Clock::duration>(left, std::chrono::milliseconds(10)));
    }
    // Kept after the wait: a window closed during it ends the recording before it.
    Asked(AnswerWait, milliseconds);
}
