/*
 * Checks how pitches turn into frequency ratios and how they snap to a scale. A tuning lists the
 * ratios within one period and repeats them, multiplied by the period, above and below; pitches
 * between two steps are interpolated. Snapping works on whole numbers and picks the nearest scale
 * degree.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "song/model/tuning.hpp"

namespace velorin {
namespace {

TEST(TuningRatio, TwelveToneTable) {
    const Tuning tuning;
    struct Case {
        float pitch;
        double ratio;
    };
    const Case cases[] = {
        {0.0f, 1.0},
        {12.0f, 2.0},
        {-12.0f, 0.5},
        {24.0f, 4.0},
        {7.0f, std::exp2(7.0 / 12)},
        {0.5f, std::exp2(1.0 / 24)},
        {-0.5f, std::exp2(-1.0 / 24)},
        {11.5f, std::exp2(11.5 / 12)},
        // Just below a period boundary the remainder rounds up to a whole period.
        {-1e-7f, 1.0},
        {-1e-8f, 1.0},
        {-12.0f - 1e-7f, 0.5},
    };
    // The tolerance scales with the ratio, so high and low pitches are held to the same relative
    // accuracy.
    for (const Case& c : cases)
        EXPECT_NEAR(tuning.ratio(c.pitch), c.ratio, 1e-6 * c.ratio) << c.pitch;
    EXPECT_FLOAT_EQ(pitch_to_frequency_in(tuning, 12.0f, 440.0f), 880.0f);
}

TEST(TuningRatio, UnevenStepsInterpolateGeometrically) {
    Tuning tuning;
    tuning.steps = {1.0f, 1.25f, 1.5f};
    tuning.period = 2.0f;
    EXPECT_FLOAT_EQ(tuning.ratio(1.0f), 1.25f);
    EXPECT_FLOAT_EQ(tuning.ratio(3.0f), 2.0f);
    // One step below 0 is the last step of the period below: 1.5 / 2 = 0.75.
    EXPECT_FLOAT_EQ(tuning.ratio(-1.0f), 0.75f);
    // Between the last step and the next period.
    EXPECT_NEAR(tuning.ratio(2.5f), 1.5 * std::sqrt(2.0 / 1.5), 1e-6);
    EXPECT_NEAR(tuning.ratio(0.5f), std::sqrt(1.25), 1e-6);
    EXPECT_NEAR(tuning.ratio(-1e-8f), 1.0, 1e-6);
}

TEST(TuningRatio, EqualAndEmpty) {
    const Tuning five = Tuning::equal(5);
    ASSERT_EQ(five.steps.size(), 5u);
    EXPECT_NEAR(five.ratio(5.0f), 2.0, 1e-6);
    // Zero steps are raised to one.
    EXPECT_EQ(Tuning::equal(0).steps, std::vector<float>{1.0f});
    EXPECT_EQ(Tuning::standard(), Tuning::equal(12));

    Tuning empty;
    empty.steps.clear();
    // Three whole periods up give 2 * 2 * 2 = 8.
    EXPECT_FLOAT_EQ(empty.ratio(3.0f), 8.0f);  // one step per period of 2
}

TEST(ScaleSnap, MajorTriadTable) {
    const Scale scale{{0, 4, 7}};
    struct Case {
        std::int32_t pitch;
        std::int32_t snapped;
    };
    // Pitch 2 is as far from 0 as from 4, and the tie goes down. Pitch 11 reaches up to 12 in the
    // next octave, and -6 goes to -5, which is 7 - 12.
    const Case cases[] = {
        {5, 4}, {6, 7}, {2, 0}, {11, 12}, {-1, 0}, {0, 0}, {4, 4}, {14, 12}, {-12, -12}, {-6, -5},
    };
    for (const Case& c : cases) EXPECT_EQ(scale.snap(c.pitch, 12), c.snapped) << c.pitch;
}

TEST(ScaleSnap, EmptyScaleZeroGridAndExtremes) {
    EXPECT_EQ(Scale{}.snap(5, 12), 5);
    EXPECT_EQ((Scale{{0}}.snap(7, 0)), 7);  // grid 0 counts as 1
    // INT32_MAX is 7 above a multiple of 12 and so already on the scale, but a candidate one
    // octave higher does not fit in 32 bits.
    EXPECT_EQ((Scale{{0, 4, 7}}.snap(INT32_MAX, 12)), INT32_MAX);
    EXPECT_LE((Scale{{0, 4, 7}}.snap(INT32_MIN, 12)), INT32_MIN + 12);
}

}  // namespace
}  // namespace velorin
