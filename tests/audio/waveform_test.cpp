/*
 * Checks the tables that voices read their waveforms from: the built-in shapes, pulses of a given
 * duty, waves drawn from points, and the interpolating lookup. Generated tables have 256 entries
 * covering one period, so entry i stands for phase i / 256, while the lookup also takes a table of
 * another size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "audio/synth/wavetable.hpp"

namespace velorin {
namespace {

TEST(Waveform, SoftSquareStaysWithinHalf) {
    const auto table = builtin_wavetable("soft_square");
    ASSERT_TRUE(table);
    ASSERT_EQ(table->size(), 256u);
    const auto [low, high] = std::minmax_element(table->begin(), table->end());
    EXPECT_GE(*low, -0.5f);
    EXPECT_LE(*high, 0.5f);
    EXPECT_NEAR(*high, 0.5f, 1e-6f);  // sin(pi/2) = 1 lands on entry 64
    EXPECT_NEAR(*low, -0.5f, 1e-6f);
}

struct ShapeCase {
    const char* name;
    std::size_t index;
    float value;
};

TEST(Waveform, BuiltinShapesAtKnownPhases) {
    // Entries 64, 128 and 192 are the quarter, half and three-quarter phases. The saw ends at 2 ×
    // 255 / 256 - 1, about 0.992, because the value 1 would belong to the next period's start.
    const ShapeCase cases[] = {
        {"sine", 0, 0.0f},        {"sine", 64, 1.0f},         {"sine", 192, -1.0f},
        {"hill", 0, -1.0f},       {"hill", 128, 1.0f},        {"triangle", 0, 0.0f},
        {"triangle", 64, 1.0f},   {"triangle", 128, 0.0f},    {"triangle", 192, -1.0f},
        {"saw", 0, -1.0f},        {"saw", 128, 0.0f},         {"saw", 255, 2.0f * 255 / 256 - 1},
        {"hard_square", 0, 1.0f}, {"hard_square", 127, 1.0f}, {"hard_square", 128, -1.0f},
    };
    for (const ShapeCase& c : cases) {
        const auto table = builtin_wavetable(c.name);
        ASSERT_TRUE(table) << c.name;
        EXPECT_NEAR((*table)[c.index], c.value, 1e-5f) << c.name << " at " << c.index;
    }
    // Unknown names give an empty result, not a default shape.
    EXPECT_FALSE(builtin_wavetable("square"));
    EXPECT_FALSE(builtin_wavetable(""));
}

TEST(Waveform, PulseTableFollowsDuty) {
    const Wavetable quarter = pulse_table(0.25f);
    ASSERT_EQ(quarter.size(), 256u);
    // A duty of 0.25 makes the first 0.25 × 256 = 64 entries high.
    for (std::size_t i = 0; i < 256; ++i) EXPECT_EQ(quarter[i], i < 64 ? 1.0f : -1.0f) << i;
    const Wavetable none = pulse_table(0.0f);
    EXPECT_TRUE(std::all_of(none.begin(), none.end(), [](float x) { return x == -1.0f; }));
}

TEST(Waveform, DrawnWaves) {
    EXPECT_TRUE(drawn_wavetable({}).empty());
    const WavePoint single[] = {{0.3f, 0.7f, kEase}};
    const Wavetable constant = drawn_wavetable(single);
    ASSERT_EQ(constant.size(), 256u);
    EXPECT_TRUE(std::all_of(constant.begin(), constant.end(), [](float x) { return x == 0.7f; }));
    // A linear ramp from -1 at 0 to 1 at 0.5 and back down through the wrap.
    const WavePoint ramp[] = {{0.0f, -1.0f, kLinear}, {0.5f, 1.0f, kLinear}};
    const Wavetable tri = drawn_wavetable(ramp);
    EXPECT_NEAR(tri[64], 0.0f, 1e-6f);
    EXPECT_NEAR(tri[128], 1.0f, 1e-6f);
    // Phase 0.75 is midway between the point at 0.5 and the first point repeated at 1.0, so the
    // value is midway between 1 and -1.
    EXPECT_NEAR(tri[192], 0.0f, 1e-6f);
}

TEST(Waveform, LookupInterpolatesAndWraps) {
    const Wavetable table = {0.0f, 1.0f, 0.0f, -1.0f};
    // Phase 0.125 × 4 entries is position 0.5, halfway between 0 and 1.
    EXPECT_FLOAT_EQ(table_lookup(table, 0.125f), 0.5f);
    // Between the last entry and the first one.
    EXPECT_FLOAT_EQ(table_lookup(table, 0.875f), -0.5f);
    // An empty table reads as silence.
    EXPECT_EQ(table_lookup({}, 0.3f), 0.0f);
}

}  // namespace
}  // namespace velorin
