// The timing of hits: the error each judge gives a press (late positive), the
// errors kept for the hit-error bar, the results' mean, spread and histogram
// bins at their edges, and the popup's error on the lanes effects.
#include "game/judge/hit_errors.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "game/piano/piano_judge.hpp"
#include "game/play/lanes_step.hpp"
#include "game/play/play.hpp"
#include "game/run/effects.hpp"

namespace velorin {
namespace {

// Builds hits from errors in seconds. Their time is left at 0 because the summaries tested with
// them depend on the errors alone.
std::vector<TimedHit> hits_of(std::initializer_list<float> errors) {
    std::vector<TimedHit> hits;
    for (const float error : errors) hits.push_back({error, 0.0f});
    return hits;
}

// The 28 bins are 10 ms wide and run from -140 to +140 ms, so a bin is the whole part of (ms +
// 140) / 10: 45 ms gives 18.5, bin 18. Errors outside the range go to the nearest end bin, and NaN
// goes to bin 14, so the index always fits the histogram.
TEST(HitErrorsBins, EdgesBelongToTheBinTheyOpen) {
    struct Case {
        float error;
        std::size_t bin;
        const char* what;
    };
    const Case cases[] = {
        {-0.140f, 0, "-140 ms opens the first bin"},
        {-0.1305f, 0, "just before -130 ms"},
        {-0.130f, 1, "-130 ms opens the second"},
        {-0.030f, 11, "-30 ms, not -30.0000011 after float noise"},
        {-0.0001f, 13, "a tenth of a millisecond early"},
        {0.0f, 14, "no error opens the first late bin"},
        {0.0099f, 14, "just under 10 ms"},
        {0.010f, 15, "10 ms"},
        {0.045f, 18, "the perfect window's edge"},
        {0.1399f, 27, "the last bin"},
        {0.140f, 27, "+140 ms closes the last bin"},
        {-0.5f, 0, "far early goes to the first bin"},
        {0.5f, 27, "far late goes to the last bin"},
        {std::numeric_limits<float>::infinity(), 27, "infinitely late"},
        {-std::numeric_limits<float>::infinity(), 0, "infinitely early"},
        {std::numeric_limits<float>::quiet_NaN(), 14, "no number"},
    };
    for (const Case& c : cases) EXPECT_EQ(histogram_bin(c.error), c.bin) << c.what;
}

TEST(HitErrorsSummary, MeanSpreadAndBins) {
    // Errors of -20, 0, +10 and +30 ms: mean +5 ms; deviations -25, -5, 5, 25
    // give a variance of (625 + 25 + 25 + 625) / 4 = 325.
    const auto hits = hits_of({-0.020f, 0.0f, 0.010f, 0.030f});
    const TimingSummary summary = summarise(hits);
    EXPECT_EQ(summary.hits, 4u);
    EXPECT_NEAR(summary.mean_ms, 5.0, 1e-4);
    EXPECT_NEAR(summary.spread_ms, std::sqrt(325.0), 1e-4);
    Histogram expected{};
    expected[12] = 1;  // -20 ms
    expected[14] = 1;  // 0
    expected[15] = 1;  // +10 ms
    expected[17] = 1;  // +30 ms
    EXPECT_EQ(summary.histogram, expected);
    // mean_error answers in seconds, while the summary's mean is in milliseconds.
    EXPECT_NEAR(mean_error(hits), 0.005f, 1e-6f);
}

TEST(HitErrorsSummary, OneHitHasNoSpreadAndNoHitsNothing) {
    const TimingSummary one = summarise(hits_of({-0.042f}));
    EXPECT_NEAR(one.mean_ms, -42.0, 1e-3) << "early is negative";
    // The variance is divided by the number of hits, not by one less, so a single hit gives 0 and
    // not a division by zero.
    EXPECT_EQ(one.spread_ms, 0.0);
    // With no hits there is nothing to divide by; the result is the default summary and not NaN.
    EXPECT_EQ(summarise({}), TimingSummary{});
    EXPECT_EQ(mean_error({}), 0.0f);
}

TEST(HitErrorsRecent, KeepsTheLastTwentyOldestFirst) {
    HitErrors errors;
    for (int i = 0; i < 5; ++i)
        errors.record(0.001f * static_cast<float>(i), static_cast<float>(i));
    EXPECT_EQ(errors.recent().size(), 5u);
    // This makes 26 records with times 0 to 25. The recent list keeps 20 of them, so 0 to 5 drop
    // out and 6 becomes the oldest.
    for (int i = 5; i < 26; ++i)
        errors.record(0.001f * static_cast<float>(i), static_cast<float>(i));
    ASSERT_EQ(errors.recent().size(), HitErrors::recent_count);
    EXPECT_EQ(errors.recent().front().at, 6.0f);
    EXPECT_EQ(errors.recent().back().at, 25.0f);
    // Only the recent list is cut; the full list keeps each hit for the results.
    EXPECT_EQ(errors.all().size(), 26u);
}

Chart chart_of(std::vector<ChartNote> notes) {
    return Chart{"test", std::move(notes), 10.0f};
}

TEST(LanesHitErrors, LatePressesArePositiveAndOnlyHitsCount) {
    struct Case {
        float press;
        std::optional<float> error;
    };
    // The note lies at 1 s.
    const Case cases[] = {
        {1.030f, 0.030f}, {0.970f, -0.030f},      {1.140f, 0.140f},       {0.860f, -0.140f},
        {1.0f, 0.0f},     {1.150f, std::nullopt}, {0.850f, std::nullopt},
    };
    // Each case gets a fresh Play, because a note that has been judged cannot take a second press.
    // The window includes its edges: 140 ms either way still judges the note, 150 ms does not.
    for (const Case& c : cases) {
        Play play(chart_of({{0, 1.0f, 60}}), Config::builtin());
        const auto judged = play.press(0, c.press);
        if (!c.error) {
            EXPECT_FALSE(judged) << c.press;
            EXPECT_TRUE(play.hits().all().empty()) << "a press judging nothing is no hit";
            continue;
        }
        ASSERT_TRUE(judged && judged->error) << c.press;
        EXPECT_NEAR(*judged->error, *c.error, 1e-6f) << c.press;
        ASSERT_EQ(play.hits().all().size(), 1u);
        EXPECT_NEAR(play.hits().all()[0].error, *c.error, 1e-6f);
        EXPECT_EQ(play.hits().all()[0].at, c.press) << "the tick's time is the press's";
    }
}

TEST(LanesHitErrors, MissesCarryNoErrorAndTheLagMovesThePress) {
    Play play(chart_of({{0, 1.0f, 60}, {1, 1.0f, 62}}), Config::builtin());
    // Lane 1's key went down 50 ms before the step at 1.07 s: 20 ms late.
    const LaneStep step = step_lanes(play, {false, true, false, false}, 1.07f, {0, 0.05f, 0, 0});
    ASSERT_EQ(step.hits.size(), 1u);
    EXPECT_NEAR(*step.hits[0].error, 0.020f, 1e-6f);
    // Lane 1's note is already judged, so by 2 s only the untouched note in lane 0 is left to
    // miss.
    const auto misses = play.advance(2.0f);
    ASSERT_EQ(misses.size(), 1u);
    EXPECT_FALSE(misses[0].error);
    // The miss adds no hit, so it cannot pull the mean or the spread.
    EXPECT_EQ(play.hits().all().size(), 1u);
}

// The ten-second length leaves room after the last note, so the tests can advance past its end.
PianoChart piano_chart_of(std::vector<PianoNote> notes) {
    PianoChart chart;
    chart.notes = std::move(notes);
    chart.length = 10;
    return chart;
}

TEST(PianoHitErrors, PressesAndHoldsTellTheTimingThatDecidedTheirGrade) {
    // The fields are the hold flag, the end, the key and the start, in that order: the hold below
    // is key 7 from 2 s to 3 s.
    const PianoNote tap{false, 1.1f, 4, 1.0f};
    const PianoNote hold{true, 3.0f, 7, 2.0f};
    PianoJudge judge(piano_chart_of({tap, hold}), Config::builtin());
    const auto early_tap = judge.press(4, 0.94f);
    ASSERT_TRUE(early_tap && early_tap->error);
    EXPECT_NEAR(*early_tap->error, -0.06f, 1e-6f);
    EXPECT_EQ(early_tap->grade, Grade::Great);

    // A hold struck 20 ms late (Perfect) and let go 100 ms before its end
    // (Good): the release decided the grade, so its error goes with it.
    const auto pressed = judge.press(7, 2.02f);
    ASSERT_TRUE(pressed && pressed->error);
    EXPECT_NEAR(*pressed->error, 0.02f, 1e-6f);
    const auto released = judge.release(7, 2.9f);
    ASSERT_TRUE(released && released->error);
    EXPECT_EQ(released->grade, Grade::Good);
    // The event carries the release's error, 2.9 - 3.0 = -0.1 s, because Good is worse than the
    // press's Perfect.
    EXPECT_NEAR(*released->error, -0.1f, 1e-5f);

    // The statistics count each struck note once, by its press.
    ASSERT_EQ(judge.hits().all().size(), 2u);
    // The stored error is still the press's 20 ms, although the hold's final event reported -100
    // ms.
    EXPECT_NEAR(judge.hits().all()[1].error, 0.02f, 1e-6f);
}

TEST(PianoHitErrors, AHoldGradedByItsPressKeepsThePressError) {
    const PianoNote first{true, 2.0f, 3, 1.0f};
    const PianoNote second{true, 4.0f, 5, 3.0f};
    PianoJudge judge(piano_chart_of({first, second}), Config::builtin());
    ASSERT_TRUE(judge.press(3, 1.07f));  // Great, late
    // The release is only 10 ms early, better than the press at 70 ms late. The worse of the two
    // sets the grade, so Great and the press's error stay.
    const auto released = judge.release(3, 1.99f);
    ASSERT_TRUE(released && released->error);
    EXPECT_EQ(released->grade, Grade::Great);
    EXPECT_NEAR(*released->error, 0.07f, 1e-6f) << "an on-time release costs nothing";

    ASSERT_TRUE(judge.press(5, 2.93f));  // Great, early, held through its end
    // No release arrives; advancing past the end at 4 s settles the hold, and the event carries
    // the press's error, 2.93 - 3.0 = -0.07 s.
    const auto events = judge.advance(4.2f);
    ASSERT_EQ(events.size(), 1u);
    ASSERT_TRUE(events[0].error);
    EXPECT_NEAR(*events[0].error, -0.07f, 1e-5f);

    // Let go far too early: the hold is lost, a miss without timing.
    PianoJudge lost(piano_chart_of({first}), Config::builtin());
    ASSERT_TRUE(lost.press(3, 1.0f));
    // The key comes up 0.7 s before the hold's end, far outside any window for the release, so
    // even a perfect press does not save the hold.
    const auto dropped = lost.release(3, 1.3f);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->grade, Grade::Miss);
    EXPECT_FALSE(dropped->error);
}

TEST(EffectsTiming, ThePopupKeepsItsErrorUntilItFades) {
    Effects effects;
    effects.burst(2, Grade::Great, -0.06f);
    ASSERT_TRUE(effects.judgment_error);
    EXPECT_EQ(*effects.judgment_error, -0.06f);
    // A burst replaces the grade and the error together. If the old error stayed, the miss would
    // show the timing of the Great before it.
    effects.burst(1, Grade::Miss);
    EXPECT_FALSE(effects.judgment_error) << "a miss replaces the popup without timing";
    effects.burst(0, Grade::Good, 0.12f);
    // One update just longer than the popup's life is enough; the error has to go with the grade
    // so that none is left for a later popup.
    effects.update(Effects::popup_seconds + 0.01f);
    EXPECT_FALSE(effects.judgment);
    EXPECT_FALSE(effects.judgment_error);
}

}  // namespace
}  // namespace velorin
