/*
 * Checks how a pan position becomes a left and a right gain, and how a mono signal is added with
 * such gains to an interleaved stereo buffer. The gain tests compare fixed positions with known
 * values, including positions beyond the ends. The mixing tests call the function repeatedly on
 * one buffer, so each expectation builds on what the calls before it left there.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "audio/synth/pan.hpp"

namespace velorin {
namespace {

struct PanCase {
    float pan;
    float left;
    float right;
};

TEST(Pan, ConstantPowerGains) {
    const PanCase cases[] = {
        {0.0f, 0.70710677f, 0.70710677f},
        {-1.0f, 1.0f, 0.0f},
        {1.0f, 0.0f, 1.0f},
        {-2.0f, 1.0f, 0.0f},
        {5.0f, 0.0f, 1.0f},
        {0.5f, 0.38268343f, 0.9238795f},
    };
    for (const PanCase& c : cases) {
        const PanGains g = pan_gains(c.pan);
        EXPECT_NEAR(g.left, c.left, 1e-6f) << c.pan;
        EXPECT_NEAR(g.right, c.right, 1e-6f) << c.pan;
        EXPECT_NEAR(g.left * g.left + g.right * g.right, 1.0f, 1e-6f) << c.pan;
    }
}

TEST(Pan, RelativeGainsAreUnityAtCentre) {
    const PanGains centre = relative_pan_gains(0.0f);
    EXPECT_NEAR(centre.left, 1.0f, 1e-6f);
    EXPECT_NEAR(centre.right, 1.0f, 1e-6f);
    const PanGains left = relative_pan_gains(-1.0f);
    // These are the constant-power gains times the square root of 2, so a hard pan exceeds 1.
    EXPECT_NEAR(left.left, 1.4142135f, 1e-5f);
    EXPECT_NEAR(left.right, 0.0f, 1e-6f);
}

TEST(Pan, MixGrowsTheBufferAndAdds) {
    std::vector<float> buffer = {1.0f, 1.0f};
    const std::vector<float> source = {1.0f, 2.0f};
    // Frame 2 lies past the one existing frame, so frame 1 is filled with silence. The next call
    // starts at 0 and adds to what is there without growing the buffer.
    mix_mono_into_stereo(buffer, source, 2, 0.5f, 0.25f);
    EXPECT_EQ(buffer, (std::vector<float>{1, 1, 0, 0, 0.5f, 0.25f, 1.0f, 0.5f}));
    mix_mono_into_stereo(buffer, source, 0, 1.0f, 1.0f);
    EXPECT_EQ(buffer, (std::vector<float>{2, 2, 2, 2, 0.5f, 0.25f, 1.0f, 0.5f}));
}

TEST(Pan, MixDropsFramesAtOrAfterTheLimit) {
    std::vector<float> buffer;
    const std::vector<float> source = {1.0f, 2.0f, 3.0f};
    // Source frames go to 1, 2 and 3; the last hits the limit of 3 and is dropped.
    mix_mono_into_stereo(buffer, source, 1, 1.0f, 1.0f, 3);
    EXPECT_EQ(buffer, (std::vector<float>{0, 0, 1, 1, 2, 2}));
    // A start past the limit must not even grow the buffer with silence.
    mix_mono_into_stereo(buffer, source, 5, 1.0f, 1.0f, 3);
    EXPECT_EQ(buffer.size(), 6u);
    // A start beyond any addressable frame adds nothing instead of wrapping.
    mix_mono_into_stereo(buffer, source, std::numeric_limits<std::uint64_t>::max(), 1.0f, 1.0f);
    EXPECT_EQ(buffer.size(), 6u);
}

}  // namespace
}  // namespace velorin
