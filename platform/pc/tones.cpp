// The speaker's tone queue and the square wave it plays.
#include "platform/pc/tones.h"

#include <algorithm>

ToneQueue::ToneQueue(int rate) : sampleRate(rate), rampSamples(std::max(1, rate / 1000)) {}

void ToneQueue::Start(uint16_t frequency) {
    std::lock_guard guard(lock);
    // An unclosed tone (ToneOn twice) ends where the next begins.
    if (count > 0) {
        Segment& last = segments[(first + count - 1) % Capacity];
        if (last.open) {
            last.open = false;
            last.length = count == 1 ? played : 0;
        }
    }
    if (count == Capacity) return;  // a flood of beeps: the newest are dropped
    segments[(first + count) % Capacity] = Segment{frequency, true, 0, clock};
    ++count;
}

void ToneQueue::Stop(uint32_t lengthSamples) {
    std::lock_guard guard(lock);
    if (count == 0) return;
    Segment& last = segments[(first + count - 1) % Capacity];
    if (!last.open) return;
    last.open = false;
    last.length = lengthSamples;
    // A long tone already sounding past its measured end still fades out.
    if (count == 1 && played > 0) last.length = std::max(lengthSamples, played);
}

void ToneQueue::Mix(int16_t* out, int samples) {
    std::lock_guard guard(lock);
    uint32_t hold = static_cast<uint32_t>(sampleRate / 1000 * HoldMs);
    for (int i = 0; i < samples; ++i, ++clock) {
        if (count == 0) {
            out[i] = 0;
            continue;
        }
        const Segment& segment = segments[first];
        if (segment.open && played == 0 && clock - segment.startedAt < hold) {
            out[i] = 0;  // a beep being held: it sounds whole once it is stopped
            continue;
        }
        uint32_t ramp = static_cast<uint32_t>(rampSamples);
        // A closed segment plays its measured length and then its release; a
        // segment closed already before it reached the card still gets both.
        uint32_t end = segment.open ? UINT32_MAX : std::max(segment.length, ramp) + ramp;
        if (played >= end) {
            first = (first + 1) % Capacity;
            --count;
            played = 0;
            --i, --clock;  // the next segment (or silence) fills this sample
            continue;
        }
        double gain = 1.0;
        if (played < ramp) gain = static_cast<double>(played + 1) / ramp;
        if (!segment.open && end - played <= ramp)
            gain = std::min(gain, static_cast<double>(end - played - 1) / ramp);
        double level = segment.frequency == 0 ? 0 : phase < 0.5 ? Amplitude : -Amplitude;
        out[i] = static_cast<int16_t>(level * gain);
        phase += static_cast<double>(segment.frequency) / sampleRate;
        phase -= static_cast<int>(phase);
        ++played;
    }
}
