// The PC speaker on the sound card: the core's tone queue played by SDL's
// audio thread. The device is opened at the first tone, so a game played
// without sound never touches the sound system (nor prints its complaints).
#include <cstdio>
#include <memory>
#include <string>

#include "platform/pc/tones.h"
#include "platform/sdl/machine.h"

namespace {

constexpr int SampleRate = 44100;

struct Speaker {
    bool tried = false;
    SDL_AudioDeviceID device = 0;
    std::unique_ptr<ToneQueue> tones;
    std::string failure;  // why there is no sound, told once
};

Speaker speaker;

void FillAudio(void* user, Uint8* stream, int bytes) {
    static_cast<ToneQueue*>(user)->Mix(reinterpret_cast<int16_t*>(stream),
                                       bytes / static_cast<int>(sizeof(int16_t)));
}

// Opens the sound card (once), at the first tone. Without one the game runs
// silent, and says why once.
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

void StartTone(uint16_t frequency) {
    if (!OpenSpeaker()) {
        if (!speaker.failure.empty())
            std::fprintf(stderr, "%s: %s\n", TheSdlMachine().programName.c_str(),
                         speaker.failure.c_str());
        speaker.failure.clear();
        return;
    }
    speaker.tones->Start(frequency);
}

void StopTone(double lengthMs) {
    if (!speaker.tones) return;
    speaker.tones->Stop(static_cast<uint32_t>(lengthMs * SampleRate / 1000 + 0.5));
}

void CloseSpeaker() {
    if (speaker.device != 0) SDL_CloseAudioDevice(speaker.device);
    speaker.device = 0;
}
