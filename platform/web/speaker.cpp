// The PC speaker through Web Audio: the core's tone queue, filled
// by the page's audio callback, so the tones and their lengths are the same.
// Browsers start sound only after a click or a key: tones before that are silent.
// The page stops the sound while the speaker is silent, and starts it at the next tone.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <memory>

#include "platform/pc/tones.h"
#include "platform/web/machine.h"

namespace {

struct Speaker {
    std::unique_ptr<ToneQueue> tones;  // made when the page's audio starts
    int sampleRate = 0;
    std::array<int16_t, 16384> buffer{};
};

Speaker speaker;

// The page stops its sound after a silence; a tone starts it again, and the
// queue keeps the tone (and its length) until the sound has started.
EM_JS(void, WebSoundWanted, (), { Module.zelvanorTone(); });

}  // namespace

extern "C" {

// The page's audio has started at `rate` samples a second.
EMSCRIPTEN_KEEPALIVE void WebSpeakerStarted(int rate) {
    if (speaker.tones || rate <= 0) return;
    speaker.sampleRate = rate;
    speaker.tones = std::make_unique<ToneQueue>(rate);
}

// Fills the first `count` samples of the buffer (at most its size) and returns it.
EMSCRIPTEN_KEEPALIVE int16_t* WebMixSpeaker(int count) {
    count = std::clamp(count, 0, static_cast<int>(speaker.buffer.size()));
    if (speaker.tones)
        speaker.tones->Mix(speaker.buffer.data(), count);
    else
        speaker.buffer.fill(0);
    return speaker.buffer.data();
}
}

void StartTone(uint16_t frequency) {
    if (!speaker.tones) return;
    speaker.tones->Start(frequency);
    WebSoundWanted();
}

void StopTone(double lengthMs) {
    // The tone lasts as long as the program kept it on, measured by the core.
    if (speaker.tones)
        speaker.tones->Stop(static_cast<uint32_t>(lengthMs * speaker.sampleRate / 1000 + 0.5));
}

void CloseSpeaker() {
    if (speaker.tones) speaker.tones->Stop(0);
}
