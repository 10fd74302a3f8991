// The speaker's tones as a queue of segments that the sound card plays in
// full: a beep shorter than one sound buffer is still heard, whole, and no
// longer than the program held it.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

class ToneQueue {
  public:
    explicit ToneQueue(int sampleRate);

    // The speaker starts a tone of `frequency` Hz; it plays until Stop.
    void Start(uint16_t frequency);
    // The current tone stops after `lengthSamples` samples from its start (what
    // the wall clock measured between Start and Stop), whenever the sound card
    // started playing it.
    void Stop(uint32_t lengthSamples);
    // A tone still on after this long starts sounding before its Stop (a long
    // tone); shorter ones wait for their Stop and so keep their exact length.
    static constexpr int HoldMs = 20;
    // Fills `count` samples of the sound card's buffer (the audio thread).
    void Mix(int16_t* out, int count);

    static constexpr int16_t Amplitude = 3000;  // a modest square wave
    int RampSamples() const { return rampSamples; }

  private:
    struct Segment {
        uint16_t frequency;
        bool open;           // Stop not called yet: plays on
        uint32_t length;     // samples, once closed
        uint64_t startedAt;  // the queue's clock at Start
    };
    static constexpr int Capacity = 64;

    std::mutex lock;  // Start/Stop on the program's thread, Mix on the audio thread
    std::array<Segment, Capacity> segments{};
    int first = 0;
    int count = 0;
    int sampleRate;
    int rampSamples;      // attack and release, ~1 ms, so a tone starts and ends without a click
    uint32_t played = 0;  // samples of the first segment played so far (release included)
    uint64_t clock = 0;   // samples the card has taken so far: the queue's time
    double phase = 0;     // 0 to 1 through one period of the square wave
};
