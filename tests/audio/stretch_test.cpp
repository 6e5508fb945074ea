/*
 * Checks that time stretching changes how long a signal lasts but not its pitch or level.
 * Generated sines and constant signals go through stretch, and the tests look at the size of the
 * output, its zero crossings and its local peaks. Sizes are in samples, so a stereo result is
 * twice its frame count. The last tests cover factors that call for no stretching and inputs
 * shorter than the window.
 */
#include "audio/sampler/stretch.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace velorin {
namespace {

// Channel c runs c radians ahead, so the channels of a stereo tone differ.
std::vector<float> tone(std::size_t frames, double frequency, std::size_t channels = 1) {
    std::vector<float> x(frames * channels);
    for (std::size_t f = 0; f < frames; ++f) {
        for (std::size_t c = 0; c < channels; ++c) {
            x[f * channels + c] = static_cast<float>(
                std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(f) / 44100.0 +
                         static_cast<double>(c)));
        }
    }
    return x;
}

std::size_t crossings(const std::vector<float>& x, std::size_t from, std::size_t to) {
    std::size_t count = 0;
    // The comparison adds 1 for a rising crossing and 0 otherwise.
    for (std::size_t i = from + 1; i < to; ++i) count += x[i - 1] < 0.0f && x[i] >= 0.0f;
    return count;
}

TEST(Stretch, KeepsTheLengthRatio) {
    const std::vector<float> input = tone(44100, 440.0);
    struct Case {
        float factor;
        std::size_t frames;
    };
    for (const Case c :
         {Case{2.0f, 88200}, Case{0.5f, 22050}, Case{1.5f, 66150}, Case{0.37f, 16317}}) {
        EXPECT_EQ(stretch(input, 1, c.factor, stretch_window, stretch_search).size(), c.frames)
            << c.factor;
    }
}

TEST(Stretch, KeepsThePitch) {
    const std::vector<float> input = tone(44100, 440.0);
    // The output has 88200 samples, of which the middle 44100 are examined. Plain resampling to
    // twice the length would halve the pitch and give about 220 crossings.
    const std::vector<float> out = stretch(input, 1, 2.0f, stretch_window, stretch_search);
    // One second of the middle of the output still holds about 440 periods.
    const double per_second = static_cast<double>(crossings(out, 22050, 66150));
    EXPECT_NEAR(per_second, 440.0, 8.0);
    // Blocks join where the waveform continues, so the level stays even.
    float peak = 0.0f, trough = 2.0f;
    // A slice of 441 samples holds 4.4 periods, so its peak should be near 1. Blocks joined out of
    // step would partly cancel and pull a slice below 0.85.
    for (std::size_t start = 22050; start < 66150; start += 441) {
        float local = 0.0f;
        for (std::size_t i = start; i < start + 441; ++i)
            local = std::max(local, std::fabs(out[i]));
        peak = std::max(peak, local);
        trough = std::min(trough, local);
    }
    EXPECT_LT(peak, 1.1f);
    EXPECT_GT(trough, 0.85f);
}

TEST(Stretch, BlocksOverlapWithComplementaryWeights) {
    // A constant signal has the same correlation everywhere, so every block
    // takes its nominal frame; the rising and falling half-windows then sum to
    // one, and the first block starts at full weight.
    const std::vector<float> ones(4000, 1.0f);
    const std::vector<float> out = stretch(ones, 1, 1.7f, 200, 50);
    ASSERT_EQ(out.size(), 6800u);
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out[i], 1.0f, 1e-5f) << i;
}

TEST(Stretch, InterleavedChannelsStayTogether) {
    const std::vector<float> input = tone(10000, 300.0, 2);
    // 10000 frames times 1.25 are 12500 frames of two samples each.
    const std::vector<float> out = stretch(input, 2, 1.25f, 1322, 661);
    EXPECT_EQ(out.size(), 2u * 12500u);
}

TEST(Stretch, ReturnsTheInputWhenThereIsNothingToDo) {
    const std::vector<float> input = tone(1000, 440.0);
    // A factor of 1 changes nothing, and zero, negative, infinite and NaN factors give no usable
    // length; the input comes back unchanged.
    for (float factor :
         {1.0f, 0.0f, -2.0f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
        EXPECT_EQ(stretch(input, 1, factor, 1322, 661), input) << factor;
    }
    const std::vector<float> single = {0.5f};
    EXPECT_EQ(stretch(single, 1, 2.0f, 1322, 661), single);
    EXPECT_TRUE(stretch({}, 1, 2.0f, 1322, 661).empty());
}

TEST(Stretch, ShortInputUsesAShorterWindow) {
    // 100 frames can't fill a window of 1322, yet the length must still triple. The finite check
    // would show a division by a zero weight or length.
    const std::vector<float> input = tone(100, 440.0);
    const std::vector<float> out = stretch(input, 1, 3.0f, 1322, 661);
    ASSERT_EQ(out.size(), 300u);
    for (float x : out) EXPECT_TRUE(std::isfinite(x));
}

}  // namespace
}  // namespace velorin
