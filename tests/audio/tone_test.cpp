// Interface tones: the decay stage of a decay factor, the fade over the
// tone, the glide, the voice volume and the tone's length.
#include "audio/synth/tone.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace velorin {
namespace {

using std::chrono::milliseconds;

// Times (in samples) of the rising zero crossings, interpolated.
std::vector<double> rising_crossings(const std::vector<float>& samples) {
    std::vector<double> at;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const float a = samples[i - 1], b = samples[i];
        // Only a step from below zero to zero or above counts, so the divisor is below zero. With
        // a = -0.2 and b = 0.2 the crossing lies half a sample after i - 1.
        if (a < 0.0f && b >= 0.0f) at.push_back(static_cast<double>(i - 1) + a / (a - b));
    }
    return at;
}

// Largest magnitude in [from, to); to must not pass the end of the samples.
float peak(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    float p = 0.0f;
    for (std::size_t i = from; i < to; ++i) p = std::max(p, std::fabs(samples[i]));
    return p;
}

TEST(Tone, DecayFactorGivesTheSixtyDecibelTime) {
    struct Case {
        float decay, duration, seconds;
    };
    for (const Case c :
         {Case{0.9995f, 1.0f, 0.3132f}, Case{0.9995f, 0.04f, 0.04f}, Case{1.0f, 1.0f, 0.0f},
          Case{1.5f, 1.0f, 0.0f}, Case{-0.1f, 1.0f, 0.0f}, Case{0.0f, 1.0f, 0.0f}}) {
        // Sixty decibels are a factor of 0.001: ln 0.001 / ln 0.9995 is about 13812 samples, or
        // 0.3132 s. The tone's duration caps it, hence 0.04 in the second case, and factors
        // outside 0 to 1, ends included, mean no decay.
        EXPECT_NEAR(Tone::decay_seconds(c.decay, c.duration), c.seconds, 1e-4f)
            << c.decay << " " << c.duration;
    }
}

TEST(Tone, FadesOverItsWholeLengthOnlyWithADecay) {
    struct Case {
        float decay;
        bool fades;
    };
    for (const Case c : {Case{0.9995f, true}, Case{1.0f, false}}) {
        Voice voice = Tone::make(milliseconds(40), 660.0f, 0.0f, 0.12f, c.decay);
        const std::vector<float> samples = voice.render();
        ASSERT_EQ(samples.size(), 1764u);  // 0.04 s at 44100 Hz
        // 176 samples are 4 ms, over two periods at 660 Hz, so the window is sure to hold a crest.
        const float early = peak(samples, 0, 176);
        const float late = peak(samples, samples.size() - 176, samples.size());
        if (c.fades) {
            EXPECT_LT(late, 0.1f * early) << "faded to the end";
            // These 65 samples lie around the middle, sample 882, and span nearly one period,
            // enough for a crest of either sign.
            EXPECT_LT(peak(samples, 850, 915), 0.8f * early) << "already half way at the middle";
        } else {
            EXPECT_NEAR(late, early, 0.05f * early);
        }
    }
}

TEST(Tone, VolumeIsDoubledIntoTheVoice) {
    Voice voice = Tone::make(milliseconds(40), 660.0f, 0.0f, 0.12f, 1.0f);
    // The requested 0.12 is stored as 0.24.
    EXPECT_FLOAT_EQ(voice.sound().volume, 0.24f);
    // The voice halves it again: a steady sine of amplitude 0.12.
    EXPECT_NEAR(peak(voice.render(), 0, 1764), 0.12f, 0.005f);
}

TEST(Tone, GlideRisesLinearlyOverTheTone) {
    // The third argument is a rise in Hz per second: 100 over half a second takes 440 Hz to 490.
    Voice voice = Tone::make(milliseconds(500), 440.0f, 100.0f, 0.5f, 1.0f);
    const std::vector<float> samples = voice.render();
    ASSERT_EQ(samples.size(), 22050u);
    const std::vector<double> at = rising_crossings(samples);
    // At 465 Hz on average, half a second holds about 232 periods.
    ASSERT_GT(at.size(), 200u);
    EXPECT_NEAR(44100.0 / (at[2] - at[1]), 440.0, 1.5);
    EXPECT_NEAR(44100.0 / (at.back() - at[at.size() - 2]), 490.0, 1.5);
    // Half way: 465 Hz.
    std::size_t middle = 0;
    while (at[middle] < 11025.0) ++middle;
    // Measures the single period that ends at the first crossing from sample 11025 on, the middle
    // of the tone.
    EXPECT_NEAR(44100.0 / (at[middle] - at[middle - 1]), 465.0, 1.5);
}

}  // namespace
}  // namespace velorin
