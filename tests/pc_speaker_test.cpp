// The speaker's tone queue: every beep is played whole, ramped in and out,
// at its frequency, even when it is shorter than one sound buffer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/pc/tones.h"

namespace {

constexpr int Rate = 44100;

struct Played {
    std::vector<int16_t> samples;
    int Sounding() const {  // samples from the first non-zero one to the last
        int firstAt = -1, lastAt = -1;
        for (int i = 0; i < static_cast<int>(samples.size()); ++i)
            if (samples[i] != 0) {
                if (firstAt < 0) firstAt = i;
                lastAt = i;
            }
        return firstAt < 0 ? 0 : lastAt - firstAt + 1;
    }
    int SignChanges() const {
        int changes = 0;
        int16_t previous = 0;
        for (int16_t s : samples) {
            if (s == 0) continue;
            if (previous != 0 && (s > 0) != (previous > 0)) ++changes;
            previous = s;
        }
        return changes;
    }
};

Played Mix(ToneQueue& tones, int buffers, int bufferSize = 512) {
    Played played;
    std::vector<int16_t> buffer(bufferSize);
    for (int b = 0; b < buffers; ++b) {
        tones.Mix(buffer.data(), bufferSize);
        played.samples.insert(played.samples.end(), buffer.begin(), buffer.end());
    }
    return played;
}

TEST(SdlSpeaker, ShortBeepClosedBeforeTheCardPlaysItIsPlayedWhole) {
    ToneQueue tones(Rate);
    tones.Start(4000);
    tones.Stop(Rate * 5 / 1000);  // 5 ms: 220 samples, less than half a buffer
    Played played = Mix(tones, 2);
    int ramp = tones.RampSamples();
    // The measured length plus the release ramp; the rest is silence.
    EXPECT_NEAR(played.Sounding(), 220 + ramp, 2);
    // 4000 Hz for 5 ms: 20 periods, two sign changes each.
    Played beep{{played.samples.begin(), played.samples.begin() + 220}};
    EXPECT_NEAR(beep.SignChanges(), 40, 3);
    // The attack starts quiet, the full level is modest, the release ends quiet.
    int peak = 0;
    for (int16_t s : played.samples) peak = std::max(peak, std::abs(s));
    EXPECT_EQ(peak, ToneQueue::Amplitude);
    EXPECT_LT(std::abs(played.samples[0]), ToneQueue::Amplitude / 4);
    EXPECT_LT(std::abs(played.samples[220 + ramp - 1]), ToneQueue::Amplitude / 4);
}

TEST(SdlSpeaker, BeepHeldWhileTheCardTakesABufferKeepsItsLength) {
    ToneQueue tones(Rate);
    tones.Start(4000);
    Played during = Mix(tones, 1);  // the card asks while the program still holds the beep
    EXPECT_EQ(during.Sounding(), 0);
    tones.Stop(220);
    Played after = Mix(tones, 2);
    EXPECT_NEAR(after.Sounding(), 220 + tones.RampSamples(), 2);  // not a whole buffer long
}

TEST(SdlSpeaker, LongToneSoundsBeforeItsStopAndFadesOut) {
    ToneQueue tones(Rate);
    tones.Start(2000);
    Played during = Mix(tones, 4);  // 46 ms: more than the hold
    int hold = Rate / 1000 * ToneQueue::HoldMs;
    EXPECT_EQ(during.Sounding(), static_cast<int>(during.samples.size()) - hold);
    for (int i = hold + tones.RampSamples(); i < static_cast<int>(during.samples.size()); ++i)
        ASSERT_EQ(std::abs(during.samples[i]), ToneQueue::Amplitude) << i;
    // Stopped at 10 ms though more was already played: only the release
    // follows, down to silence, without a click.
    tones.Stop(Rate / 100);
    Played after = Mix(tones, 2);
    EXPECT_EQ(after.Sounding(), tones.RampSamples() - 1);
    EXPECT_LT(std::abs(after.samples[0]), ToneQueue::Amplitude);
    EXPECT_EQ(after.samples.back(), 0);
}

TEST(SdlSpeaker, BeepsInARowKeepTheirOrderAndLengths) {
    ToneQueue tones(Rate);
    tones.Start(4000);
    tones.Stop(220);
    tones.Start(2000);
    tones.Stop(441);
    Played played = Mix(tones, 3, 256);  // segments straddle buffer ends
    int ramp = tones.RampSamples();
    EXPECT_NEAR(played.Sounding(), 220 + ramp + 441 + ramp, 3);
    // The first beep is the higher one: more sign changes in its stretch.
    Played first{{played.samples.begin(), played.samples.begin() + 220}};
    Played second{{played.samples.begin() + 220 + ramp, played.samples.begin() + 220 + ramp + 441}};
    EXPECT_NEAR(first.SignChanges(), 40, 3);
    EXPECT_NEAR(second.SignChanges(), 40, 3);
}

TEST(SdlSpeaker, SilenceWithoutToneAndForZeroHertz) {
    ToneQueue tones(Rate);
    EXPECT_EQ(Mix(tones, 1).Sounding(), 0);
    tones.Stop(100);  // a stop without a tone changes nothing
    tones.Start(0);
    tones.Stop(441);
    EXPECT_EQ(Mix(tones, 2).Sounding(), 0);
    tones.Start(1000);
    tones.Stop(441);
    EXPECT_GT(Mix(tones, 2).Sounding(), 400);  // the queue moved on past the silent one
}

TEST(SdlSpeaker, FloodOfBeepsIsBoundedAndDrains) {
    ToneQueue tones(Rate);
    for (int i = 0; i < 1000; ++i) {
        tones.Start(4000);
        tones.Stop(10);
    }
    Played played = Mix(tones, 20);
    // The queue's 64 beeps sound, each its ramps long (10 samples are less
    // than a ramp), then silence.
    EXPECT_EQ(played.Sounding(), 64 * 2 * tones.RampSamples() - 1);
    EXPECT_EQ(played.samples.back(), 0);
}

// A tone started again before its stop ends where the next begins: queued
// behind one still sounding, it began and ended at once, its ramps alone.
TEST(SdlSpeaker, AToneStartedAgainEndsWhereTheNextBegins) {
    ToneQueue tones(Rate);
    const int ramp = tones.RampSamples();
    tones.Start(4000);
    tones.Stop(2000);
    Played played = Mix(tones, 1);  // 512 samples of the first beep played
    tones.Start(2000);
    tones.Start(1000);
    tones.Stop(441);
    Played rest = Mix(tones, 8);
    played.samples.insert(played.samples.end(), rest.samples.begin(), rest.samples.end());
    EXPECT_NEAR(played.Sounding(), (2000 + ramp) + 2 * ramp + (441 + ramp), 2);
}

}  // namespace
