/*
 * Checks the conversion between beats, seconds and bpm, both for a tempo that is a single ramp and
 * for one built from a list of points. A test makes a Tempo through resolve, ramp or from_points,
 * then compares seconds_at and bpm_at with figures found by integrating 60 / bpm over the beats.
 * Where beat_at is applied to a result of seconds_at, the two must undo each other to within 1e-9
 * beats.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "song/model/tempo.hpp"

namespace velorin {
namespace {

// The bpm rises linearly over beats, so the time is the integral of 60 / (120 * (1 + b / 16)) from
// 0 to 16, which is 0.5 * 16 * ln 2, about 5.545 s.
TEST(TempoRamp, AcceleratingRampMatchesClosedForm) {
    const Tempo tempo = SongTempo{TempoRamp{120.0f, 240.0f}}.resolve(std::nullopt, 16.0f);
    EXPECT_NEAR(tempo.seconds_at(16.0), 8.0 * std::numbers::ln2, 1e-9);
    EXPECT_NEAR(tempo.seconds_at(0.0), 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(tempo.bpm_at(0.0), 120.0);
    EXPECT_DOUBLE_EQ(tempo.bpm_at(16.0), 240.0);
    EXPECT_DOUBLE_EQ(tempo.end_bpm(), 240.0);
    for (double beat : {0.0, 0.5, 3.0, 8.0, 15.9, 16.0}) {
        EXPECT_NEAR(tempo.beat_at(tempo.seconds_at(beat)), beat, 1e-9) << beat;
    }
}

// With a ratio this close to 1 the closed form divides one tiny number by another, so the time
// must come from beats * 60 / bpm: 3 * 60 / 90 = 2 s. The true ramp would be about 4 microseconds
// shorter, which the exact comparison rejects.
TEST(TempoRamp, NearlyConstantRampIsLinearInTime) {
    const Tempo tempo = Tempo::ramp(90.0, 1.00001, 8.0);
    EXPECT_DOUBLE_EQ(tempo.seconds_at(3.0), 2.0);
    EXPECT_DOUBLE_EQ(tempo.beat_at(2.0), 3.0);
}

TEST(TempoRamp, HoldsEndTempoPastItsLength) {
    // A slowing ramp would otherwise take the log of a negative number.
    const Tempo tempo = Tempo::ramp(120.0, 0.5, 4.0);
    // The tempo falls by 15 bpm per beat to 60 at beat 4; carried on, it would reach 0 at beat 8.
    const double end = tempo.seconds_at(4.0);
    EXPECT_TRUE(std::isfinite(tempo.seconds_at(100.0)));
    EXPECT_NEAR(tempo.seconds_at(10.0) - end, 6.0 * 60.0 / 60.0, 1e-9);
    EXPECT_NEAR(tempo.beat_at(tempo.seconds_at(10.0)), 10.0, 1e-9);
    // The second argument is a length, not an end beat: 6 beats at the held 60 bpm last 6 s, while
    // beats 4 to 6 would last 2 s.
    EXPECT_NEAR(tempo.span_seconds(4.0, 6.0), 6.0, 1e-9);
}

TEST(TempoResolve, OverrideAndFloors) {
    // An override replaces the start tempo and keeps the ratio 200 / 100, so this ramp runs from
    // 150 to 300 bpm.
    const Tempo tempo = SongTempo{TempoRamp{100.0f, 200.0f}}.resolve(150.0f, 8.0f);
    ASSERT_TRUE(tempo.is_ramp());
    EXPECT_DOUBLE_EQ(tempo.as_ramp()->start_bpm, 150.0);
    EXPECT_DOUBLE_EQ(tempo.as_ramp()->ratio, 2.0);

    // A start of 0 gives no usable ratio, so the result is 1 bpm with ratio 1, not 90 / 1.
    const Tempo zero = SongTempo{TempoRamp{0.0f, 90.0f}}.resolve(std::nullopt, 0.0f);
    EXPECT_DOUBLE_EQ(zero.as_ramp()->start_bpm, 1.0);
    EXPECT_DOUBLE_EQ(zero.as_ramp()->ratio, 1.0);
    EXPECT_GT(zero.as_ramp()->length, 0.0);

    // The ratio 0 / 100 is raised to 0.001, so the ramp ends at 0.1 bpm and 60 / bpm stays finite.
    const Tempo tiny = SongTempo{TempoRamp{100.0f, 0.0f}}.resolve(std::nullopt, 4.0f);
    EXPECT_DOUBLE_EQ(tiny.as_ramp()->ratio, 0.001);
}

TEST(TempoMap, EqualTempoPointsMakeConstantSegment) {
    // The last point opens a tail that holds its bpm without end, hence two segments for two
    // points. Beat 12 is 4 s for the span plus 4 * 0.5 s on the tail.
    const std::vector<WavePoint> points{{0, 120, kEase}, {8, 120, kEase}};
    const Tempo tempo = Tempo::from_points(points, 8.0);
    ASSERT_EQ(tempo.segments().size(), 2u);
    EXPECT_EQ(tempo.segments()[0].kind, SegmentKind::Constant);
    EXPECT_TRUE(std::isinf(tempo.segments()[1].length));
    EXPECT_DOUBLE_EQ(tempo.seconds_at(8.0), 4.0);
    EXPECT_DOUBLE_EQ(tempo.seconds_at(12.0), 6.0);
    EXPECT_DOUBLE_EQ(tempo.beat_at(6.0), 12.0);
}

TEST(TempoMap, CurveOfFirstPointShapesTheSpan) {
    const std::vector<WavePoint> linear{{0, 90, kLinear}, {16, 120, kEase}};
    const Tempo a = Tempo::from_points(linear, 16.0);
    ASSERT_EQ(a.segments().size(), 2u);
    EXPECT_EQ(a.segments()[0].kind, SegmentKind::Linear);

    // The same two tempos with the curves swapped: the curve of the last point has no span to
    // shape.
    const std::vector<WavePoint> eased{{0, 90, kEase}, {16, 120, kLinear}};
    const Tempo b = Tempo::from_points(eased, 16.0);
    ASSERT_EQ(b.segments().size(), 2u);
    EXPECT_EQ(b.segments()[0].kind, SegmentKind::Curved);
    EXPECT_EQ(b.segments()[0].curve, kEase);
}

TEST(TempoMap, LinearSegmentMatchesClosedForm) {
    const std::vector<WavePoint> points{{0, 90, kLinear}, {16, 120, kEase}};
    const Tempo tempo = Tempo::from_points(points, 16.0);
    // The slope is 1.875 bpm per beat, so the expected time is 32 * ln(120 / 90), about 9.206 s.
    const double f = 30.0 / 16.0;
    EXPECT_NEAR(tempo.seconds_at(16.0), (60.0 / f) * std::log(1.0 + 16.0 * f / 90.0), 1e-9);
    EXPECT_NEAR(tempo.bpm_at(8.0), 105.0, 1e-9);
    for (double beat : {1.0, 7.5, 16.0, 20.0}) {
        EXPECT_NEAR(tempo.beat_at(tempo.seconds_at(beat)), beat, 1e-9) << beat;
    }
}

TEST(TempoMap, CurvedSegmentIntegratesAndInverts) {
    // A linear-shaped curve would match the closed form; an eased span lies
    // between the constant times of its two tempos.
    const std::vector<WavePoint> points{{0, 60, kEase}, {8, 120, kEase}};
    const Tempo tempo = Tempo::from_points(points, 8.0);
    const double t = tempo.seconds_at(8.0);
    EXPECT_LT(t, 8.0);  // all at 60 bpm
    EXPECT_GT(t, 4.0);  // all at 120 bpm
    // By symmetry of the ease shape, the mean of 60/bpm is tied to the linear
    // integral only approximately; Simpson over 32 intervals is accurate enough
    // to invert with bisection.
    for (double beat : {0.25, 2.0, 4.0, 7.75}) {
        EXPECT_NEAR(tempo.beat_at(tempo.seconds_at(beat)), beat, 1e-9) << beat;
    }
    EXPECT_NEAR(tempo.bpm_at(4.0), 90.0, 1e-4);
    EXPECT_DOUBLE_EQ(tempo.end_bpm(), 120.0);
}

TEST(TempoMap, LeadInBeforeFirstPointAndFloors) {
    // The second point shares beat 4 and the third steps back to -1, so neither ends a span of
    // positive length.
    const std::vector<WavePoint> points{{4, 60, kEase}, {4, 90, kEase}, {-1, 0, kEase}};
    const Tempo tempo = Tempo::from_points(points, 8.0);
    // Constant 60 bpm up to beat 4, then the tail at the last point's bpm (1).
    EXPECT_DOUBLE_EQ(tempo.seconds_at(4.0), 4.0);
    EXPECT_TRUE(std::isfinite(tempo.seconds_at(10.0)));
    EXPECT_GT(tempo.seconds_at(5.0), tempo.seconds_at(4.0));
}

TEST(TempoMap, EndlessSpanKeepsItsFirstTempo) {
    const float inf = std::numeric_limits<float>::infinity();
    // A slope towards a point at infinity cannot be formed, so 60 bpm holds and beats equal
    // seconds.
    const std::vector<WavePoint> points{{0, 60, kLinear}, {inf, 120, kEase}};
    const Tempo tempo = Tempo::from_points(points, 8.0);
    EXPECT_DOUBLE_EQ(tempo.seconds_at(4.0), 4.0);
    EXPECT_DOUBLE_EQ(tempo.beat_at(4.0), 4.0);
}

TEST(TempoMap, NoPointsIsConstant120) {
    const Tempo tempo = Tempo::from_points({}, 0.0);
    EXPECT_TRUE(tempo.is_ramp());
    EXPECT_DOUBLE_EQ(tempo.seconds_at(2.0), 1.0);
}

TEST(TempoMap, OverrideScalesTheWholeMap) {
    SongTempo stated{std::vector<WavePoint>{{0, 100, kLinear}, {8, 200, kEase}}};
    EXPECT_FLOAT_EQ(stated.start_bpm(), 100.0f);
    // The factor is 50 / 100 = 0.5, so the end tempo drops from 200 to 100 bpm.
    const Tempo tempo = stated.resolve(50.0f, 8.0f);
    EXPECT_NEAR(tempo.bpm_at(0.0), 50.0, 1e-9);
    EXPECT_NEAR(tempo.bpm_at(8.0), 100.0, 1e-9);
}

}  // namespace
}  // namespace velorin
