// The rules of a calibration with taps fed at known times: which click a
// tap answers, the median and the interquartile range, the refusals, the
// offset's sign (late taps give an offset that puts them on time), the
// clock of a try (input event times, the clicks' audio position) and the
// metronome's sound itself.
#include "game/calibration/calibration.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/audio/audio.hpp"
#include "game/calibration/metronome.hpp"
#include "game/calibration/tap_rules.hpp"
#include "game/play/clock.hpp"

namespace velorin {
namespace {

// The clicks 0.6 s apart, four of them counting in.
std::vector<double> clicks() {
    std::vector<double> at;
    for (std::size_t i = 0; i < metronome::clicks; ++i) at.push_back(metronome::click_time(i));
    return at;
}

// A tap `late_ms[i]` after each click to tap.
std::vector<double> taps_after(const std::vector<double>& late_ms) {
    std::vector<double> taps;
    for (std::size_t i = 0; i < late_ms.size(); ++i)
        taps.push_back(metronome::click_time(metronome::count_in_clicks + i) + late_ms[i] / 1000);
    return taps;
}

TEST(Metronome, HundredBeatsPerMinuteFourCountInTwentyFourToTap) {
    EXPECT_DOUBLE_EQ(metronome::beat_seconds, 0.6);
    EXPECT_EQ(metronome::count_in_clicks, 4u);
    EXPECT_EQ(metronome::measured_clicks, 24u);
    EXPECT_DOUBLE_EQ(metronome::click_time(27), 16.2);
    EXPECT_DOUBLE_EQ(metronome::end_time, 16.5);
    ASSERT_TRUE(metronome::program()) << metronome::program().error().display();
}

TEST(TapRules, QuantilesInterpolateBetweenRanks) {
    struct Case {
        std::vector<double> values;
        double q;
        double expected;
        const char* name;
    } cases[] = {
        {{3, 1, 2}, 0.5, 2, "odd count: the middle value, unsorted input"},
        {{4, 1, 3, 2}, 0.5, 2.5, "even count: between the middle two"},
        {{1, 2, 3, 4}, 0.25, 1.75, "first quartile between ranks"},
        {{1, 2, 3, 4}, 0.75, 3.25, "third quartile between ranks"},
        {{7}, 0.25, 7, "one value is every quantile"},
        {{-5, 5}, 0.0, -5, "q 0 is the least"},
        {{-5, 5}, 1.0, 5, "q 1 is the greatest"},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(*quantile(c.values, c.q), c.expected) << c.name;
    EXPECT_FALSE(quantile({}, 0.5));
}

TEST(TapRules, EachTapAnswersTheNearestClickOnce) {
    const std::vector<double> at = clicks();
    struct Case {
        std::vector<double> taps;
        std::vector<double> errors_ms;
        const char* name;
    } cases[] = {
        {{2.4 + 0.030}, {30}, "late is positive"},
        {{3.0 - 0.045}, {-45}, "early is negative, and goes to the click after"},
        {{2.4 + 0.290, 3.0 + 0.010}, {290, 10}, "under half a beat late still answers the click"},
        {{2.4 + 0.310}, {-290}, "over half a beat late answers the next click"},
        {{0.0, 0.6, 1.8 + 0.01, 2.4 - 0.31}, {}, "count-in clicks are not counted"},
        {{2.4 + 0.02, 2.4 + 0.05, 3.0}, {20, 0}, "a second tap on one click is not counted"},
        {{16.2 + 0.4}, {400}, "after the last click it is still the nearest"},
        {{}, {}, "no taps"},
    };
    for (const Case& c : cases) {
        const std::vector<double> errors = tap_errors_ms(c.taps, at, metronome::count_in_clicks);
        ASSERT_EQ(errors.size(), c.errors_ms.size()) << c.name;
        for (std::size_t i = 0; i < errors.size(); ++i)
            EXPECT_NEAR(errors[i], c.errors_ms[i], 1e-6) << c.name;
    }
    EXPECT_TRUE(tap_errors_ms(std::vector<double>{1.0}, {}, 0).empty()) << "no clicks";
}

TEST(TapRules, MedianSpreadAndVerdict) {
    // 24 taps 30 ms late, each 5 ms either way of it in turn.
    std::vector<double> steady;
    for (int i = 0; i < 24; ++i) steady.push_back(30 + (i % 2 ? 5 : -5));
    // 16 taps at 0..75 ms in 5 ms steps: quartiles 18.75 and 56.25.
    std::vector<double> ramp16;
    for (int i = 0; i < 16; ++i) ramp16.push_back(5.0 * i);
    // The same stretched until its spread is just over 60 ms.
    std::vector<double> wide16;
    for (int i = 0; i < 16; ++i) wide16.push_back(8.1 * i);
    std::vector<double> exact60;  // quartiles -30 and +30
    for (int i = 0; i < 8; ++i) exact60.insert(exact60.end(), {-30.0, 30.0});
    std::vector<double> far_late(20, 250.0);
    std::vector<double> far_early(20, -212.6);
    std::vector<double> rounding(20, -12.5);  // half away from zero

    struct Case {
        std::vector<double> errors;
        TapVerdict verdict;
        double median;
        double spread;
        std::int32_t offset;
        const char* name;
    } cases[] = {
        {steady, TapVerdict::use, 30, 10, 30, "steady late taps: a positive offset"},
        {ramp16, TapVerdict::use, 37.5, 37.5, 38, "16 taps are enough"},
        {std::vector<double>(ramp16.begin() + 1, ramp16.end()), TapVerdict::too_few, 40, 35, 40,
         "15 taps are too few"},
        {wide16, TapVerdict::too_spread, 60.75, 60.75, 61, "a spread over 60 ms"},
        {exact60, TapVerdict::use, 0, 60, 0, "a spread of exactly 60 ms"},
        {far_late, TapVerdict::use, 250, 0, 200, "the offset stops at +200"},
        {far_early, TapVerdict::use, -212.6, 0, -200, "and at -200"},
        {rounding, TapVerdict::use, -12.5, 0, -13, "whole ms"},
        {{}, TapVerdict::too_few, 0, 0, 0, "no taps"},
    };
    for (const Case& c : cases) {
        const TapSummary summary = summarize_taps(c.errors);
        EXPECT_EQ(summary.taps, c.errors.size()) << c.name;
        EXPECT_EQ(summary.verdict, c.verdict) << c.name;
        EXPECT_NEAR(summary.median_ms, c.median, 1e-9) << c.name;
        EXPECT_NEAR(summary.spread_ms, c.spread, 1e-9) << c.name;
        EXPECT_EQ(summary.offset_ms, c.offset) << c.name;
    }
}

// Taps fed to a try at their event times: `late_ms[i]` after click i to tap
// on the steps' time (the clicks' time without sound), each reaching the
// try in the first step after it with its lag.
TapSummary run_try(Calibration& calibration, const std::vector<double>& late_ms,
                   const std::function<void()>& each_step = {}) {
    calibration.start();
    const std::vector<double> taps = taps_after(late_ms);
    std::size_t next = 0;
    for (int step = 1; step < 60 * 30 && calibration.phase() == CalibrationPhase::running; ++step) {
        const double coming = -Calibration::lead_in_seconds + step * step_seconds;
        if (next < taps.size() && taps[next] <= coming) {
            calibration.tap(static_cast<float>(coming - taps[next]));
            ++next;
        }
        if (each_step) each_step();
        calibration.step();
    }
    EXPECT_EQ(calibration.phase(), CalibrationPhase::done);
    return calibration.summary();
}

TEST(CalibrationTry, TapsAreTimedAtTheirEventsNotAtTheSteps) {
    Calibration calibration(nullptr);
    calibration.open();
    // 24 taps 23.2 ms late, between steps: the steps alone would make them
    // 16.7 or 33.3 ms late.
    std::vector<double> late(24, 23.2);
    late[3] = 90;
    late[10] = -40;
    const TapSummary summary = run_try(calibration, late);
    EXPECT_EQ(summary.taps, 24u);
    EXPECT_NEAR(summary.median_ms, 23.2, 0.01);
    EXPECT_NEAR(summary.spread_ms, 0, 0.01);
    EXPECT_EQ(summary.verdict, TapVerdict::use);
    EXPECT_EQ(summary.offset_ms, 23);
    EXPECT_EQ(calibration.rows(),
              (std::vector{CalibrationRow::use, CalibrationRow::again, CalibrationRow::back}));
}

TEST(CalibrationTry, RefusalsOfferNoUse) {
    Calibration calibration(nullptr);
    calibration.open();
    EXPECT_EQ(run_try(calibration, std::vector<double>(15, 10.0)).verdict, TapVerdict::too_few);
    EXPECT_EQ(calibration.rows(), (std::vector{CalibrationRow::again, CalibrationRow::back}));
    std::vector<double> scattered;
    for (int i = 0; i < 24; ++i) scattered.push_back(i % 2 ? 70.0 : -70.0);
    EXPECT_EQ(run_try(calibration, scattered).verdict, TapVerdict::too_spread);
    EXPECT_EQ(calibration.rows(), (std::vector{CalibrationRow::again, CalibrationRow::back}));
}

TEST(CalibrationTry, StopForgetsTheTapsAndTapsOutsideATryAreIgnored) {
    Calibration calibration(nullptr);
    calibration.open();
    calibration.tap(0.0f);  // ready: nothing to tap to
    calibration.start();
    for (int i = 0; i < 60 * 4; ++i) {
        calibration.tap(0.0f);
        calibration.step();
    }
    EXPECT_GT(calibration.counted_taps(), 0u);
    calibration.stop();
    EXPECT_EQ(calibration.phase(), CalibrationPhase::ready);
    EXPECT_EQ(calibration.counted_taps(), 0u);
    EXPECT_DOUBLE_EQ(calibration.now(), -Calibration::lead_in_seconds);
}

TEST(CalibrationTry, TheSummarySettlesOnlyASecondAfterTheLastTap) {
    Calibration calibration(nullptr);
    calibration.open();
    run_try(calibration, std::vector<double>(24, 0.0));
    EXPECT_FALSE(calibration.settled());
    for (int i = 0; i < 50; ++i) calibration.step();
    calibration.tap(0.0f);  // one tap too many
    for (int i = 0; i < 59; ++i) calibration.step();
    EXPECT_FALSE(calibration.settled());
    calibration.step();
    EXPECT_TRUE(calibration.settled());
}

TEST(CalibrationTry, TheOffsetMakesLateTapsOnTime) {
    // Taps 40 ms late give +40 ms; a run's clock with that offset reads the
    // note's own time when the player's late tap comes.
    Calibration calibration(nullptr);
    calibration.open();
    const TapSummary summary = run_try(calibration, std::vector<double>(24, 40.0));
    ASSERT_EQ(summary.offset_ms, 40);
    SongClock clock = SongClock::start(0.0f);
    clock.tick(true, 0.0f);
    const double note = 3.0;
    double position = 0;
    for (int i = 0; i < 600 && position < note + 0.040 - 1e-9; ++i) {
        position += step_seconds;
        clock.advance(position, static_cast<float>(summary.offset_ms));
    }
    // The tap comes at the audio position note + 40 ms.
    EXPECT_NEAR(clock.clock + (note + 0.040 - position), note, 0.002);
}

std::vector<float> render(SoundSystem& system, std::size_t frames) {
    std::vector<float> out(frames * 2);
    system.render(out);
    return out;
}

// The output buffer of the systems below: a block rendered is heard this
// much later.
constexpr std::uint32_t buffer_frames = 512;
constexpr double buffer_ms = buffer_frames * 1000.0 / 48000.0;

TEST(CalibrationTry, TheClockFollowsTheClicksAudioPosition) {
    // The sound stalls for 100 ms just after the clicks start: every click
    // reaches the ear 100 ms (and the output buffer) after the steps' time,
    // so taps on the steps' time are that much early.
    Audio audio(SoundSystem::offline(buffer_frames), 1.0f);
    Calibration calibration(&audio);
    calibration.open();
    int step = 0;
    const TapSummary summary = run_try(calibration, std::vector<double>(24, 0.0), [&] {
        ++step;
        const bool stalled = step > 65 && step <= 71;
        if (!stalled) render(audio.system(), 800);  // 1/60 s at 48000 Hz
        audio.update();
    });
    EXPECT_EQ(summary.taps, 24u);
    EXPECT_NEAR(summary.median_ms, -100 - buffer_ms, 1);
    EXPECT_LT(summary.spread_ms, 1);
    EXPECT_EQ(summary.verdict, TapVerdict::use);
}

TEST(CalibrationTry, TheVisualPartFlashesOnTheClicksClockWithoutSound) {
    Audio audio(SoundSystem::offline(buffer_frames), 1.0f);
    Calibration calibration(&audio);
    calibration.open();
    calibration.set_part(CalibrationPart::visual);
    float loudest = 0;
    int step = 0;
    const TapSummary summary = run_try(calibration, std::vector<double>(24, 15.0), [&] {
        ++step;
        const bool stalled = step > 65 && step <= 71;
        if (!stalled)
            for (const float s : render(audio.system(), 800))
                loudest = std::max(loudest, std::fabs(s));
        audio.update();
    });
    EXPECT_EQ(loudest, 0.0f) << "silent";
    EXPECT_NEAR(summary.median_ms, 15 - 100 - buffer_ms, 1) << "on the muted clicks' clock";
}

// The onsets (first sample above a tenth of the loudest, 0.1 s after the
// last such sample) and
// the frequency of the sound in the 20 ms after each.
struct Onset {
    double seconds;
    double hertz;
};
std::vector<Onset> onsets(const std::vector<float>& stereo) {
    const std::size_t frames = stereo.size() / 2;
    float top = 0;
    for (std::size_t f = 0; f < frames; ++f) top = std::max(top, std::fabs(stereo[2 * f]));
    std::vector<Onset> found;
    std::optional<std::size_t> last_loud;
    for (std::size_t f = 0; f < frames; ++f) {
        const bool loud = std::fabs(stereo[2 * f]) > 0.1f * top;
        if (loud && (!last_loud || f - *last_loud > 4800)) {
            // Rising zero crossings over 20 ms.
            std::vector<double> at;
            for (std::size_t g = f + 1; g < std::min(frames, f + 960); ++g) {
                const float a = stereo[2 * (g - 1)], b = stereo[2 * g];
                if (a < 0.0f && b >= 0.0f) at.push_back(static_cast<double>(g - 1) + a / (a - b));
            }
            const double hz =
                at.size() > 2 ? (at.size() - 1) * 48000.0 / (at.back() - at.front()) : 0;
            found.push_back({static_cast<double>(f) / 48000.0, hz});
        }
        if (loud) last_loud = f;
    }
    return found;
}

TEST(Metronome, TwentyEightClicksSixTenthsApartTheCountInAFifthHigher) {
    Audio audio(SoundSystem::offline(512), 1.0f);
    audio.prepare("metronome", std::make_shared<const SongProgram>(*metronome::program()));
    ASSERT_TRUE(audio.start());
    ASSERT_TRUE(audio.playing());
    std::vector<float> out;
    for (int i = 0; i < 60 * 18; ++i) {
        const std::vector<float> block = render(audio.system(), 800);
        out.insert(out.end(), block.begin(), block.end());
        audio.update();
    }
    const std::vector<Onset> heard = onsets(out);
    ASSERT_EQ(heard.size(), metronome::clicks);
    for (std::size_t i = 1; i < heard.size(); ++i)
        EXPECT_NEAR(heard[i].seconds - heard[i - 1].seconds, 0.6, 0.001) << "click " << i;
    // Steps 26 and 19 above 440 Hz.
    for (std::size_t i = 0; i < heard.size(); ++i) {
        const double expected = 440.0 * std::pow(2.0, (i < 4 ? 26 : 19) / 12.0);
        EXPECT_NEAR(heard[i].hertz, expected, expected * 0.03) << "click " << i;
    }
    // Each click is short: silence well before the next.
    const auto frame = [](double seconds) { return static_cast<std::size_t>(seconds * 48000); };
    float tail = 0;
    for (std::size_t f = frame(heard[5].seconds + 0.2); f < frame(heard[6].seconds - 0.01); ++f)
        tail = std::max(tail, std::fabs(out[2 * f]));
    EXPECT_LT(tail, 0.001f);
}

}  // namespace
}  // namespace velorin
