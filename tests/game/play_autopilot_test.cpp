#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

#include "game/chart/build.hpp"
#include "game/play/autopilot.hpp"
#include "game/play/clock.hpp"
#include "game/play/lanes_step.hpp"
#include "game/play/play.hpp"
#include "song/track/multisong/program.hpp"

namespace velorin {
namespace {

const std::filesystem::path fixture =
    std::filesystem::path(VELORIN_SOURCE_DIR) / "tests/fixtures/game/autopilot.track";

Chart etude() {
    auto program = SongProgram::load(fixture);
    EXPECT_TRUE(program) << (program ? "" : program.error().display());
    auto chart = program_chart(fixture, *program);
    EXPECT_TRUE(chart) << (chart ? "" : chart.error().display());
    return chart_for(*chart, Difficulty::normal, Config::builtin());
}

// The grade a press at `distance` seconds from its note earns with the
// built-in windows.
Grade grade_at(float distance) {
    if (distance <= 0.045f) return Grade::Perfect;
    if (distance <= 0.09f) return Grade::Great;
    if (distance <= 0.14f) return Grade::Good;
    return Grade::Miss;
}

TEST(Autopilot, TargetTimes) {
    EXPECT_FLOAT_EQ(autopilot_target(0, 10.0f), 10.0f - 0.06f);
    // (1 * 7919) mod 97 = 62.
    EXPECT_FLOAT_EQ(autopilot_target(1, 10.0f), 10.0f + 62.0f / 97.0f * 0.12f - 0.06f);
    // (3 * 7919) mod 97 = 89, and note 3 is played 0.11 s later still.
    EXPECT_FLOAT_EQ(autopilot_target(3, 10.0f), 10.0f + 89.0f / 97.0f * 0.12f - 0.06f + 0.11f);
    EXPECT_TRUE(autopilot_skips(5));
    EXPECT_TRUE(autopilot_skips(28));
    EXPECT_FALSE(autopilot_skips(6));
}

TEST(Autopilot, PlaysARealChartAsTheTimingFormulaImplies) {
    const Chart chart = etude();
    // Long enough for the late presses to reach the good window.
    ASSERT_GE(chart.notes.size(), 190u);
    // Notes of one lane lie far enough apart that each note is pressed or missed
    // before the autopilot aims at the next one of its lane.
    for (std::size_t i = 0; i < chart.notes.size(); ++i) {
        for (std::size_t j = i + 1; j < chart.notes.size(); ++j) {
            if (chart.notes[j].lane == chart.notes[i].lane) {
                ASSERT_GE(chart.notes[j].time - chart.notes[i].time, 0.45f);
                break;
            }
        }
    }

    // The clock of a run without audio, one value per game step.
    std::vector<float> clocks;
    for (int step = 1; step <= 60 * 180; ++step)
        clocks.push_back(static_cast<float>(-2.5 + step / 60.0));

    // Expected counts from the formula alone: each played note is pressed at
    // the first step whose clock reaches its target time.
    std::array<std::uint32_t, 4> expected{};
    for (std::size_t i = 0; i < chart.notes.size(); ++i) {
        Grade grade = Grade::Miss;
        if (i % 23 != 5) {
            const float time = chart.notes[i].time;
            const float target = time + static_cast<float>((i * 7919) % 97) / 97.0f * 0.12f -
                                 0.06f + (i % 11 == 3 ? 0.11f : 0.0f);
            for (const float clock : clocks) {
                if (clock >= target) {
                    grade = grade_at(std::fabs(clock - time));
                    break;
                }
            }
        }
        expected[static_cast<std::size_t>(grade)] += 1;
    }
    ASSERT_GT(expected[0], 0u);
    ASSERT_GT(expected[1], 0u);
    ASSERT_GT(expected[2], 0u);
    ASSERT_GT(expected[3], 1u);

    const Config config = Config::builtin();
    Play play(chart, config);
    bool finished = false;
    for (std::size_t step = 0; step < clocks.size() && !finished; ++step) {
        const auto result = step_lanes(play, autopilot_lanes(play, clocks[step]), clocks[step]);
        ASSERT_FALSE(result.failed);
        finished = result.finished;
    }
    EXPECT_TRUE(finished);
    EXPECT_EQ(play.counts(), expected);
}

TEST(SongClock, StartsTheSongOnceAfterTheLeadInAndFollowsThePlayer) {
    SongClock clock = SongClock::start(2.5f);
    EXPECT_EQ(clock.clock, -2.5f);
    int starts = 0;
    for (int step = 1; step <= 200; ++step) {
        if (clock.tick(true, 2.5f)) {
            ++starts;
            EXPECT_EQ(step, 150);  // 2.5 s
        }
        clock.advance(std::nullopt, 0);
    }
    EXPECT_EQ(starts, 1);
    EXPECT_NEAR(clock.clock, -2.5 + 200 / 60.0, 1e-9);
    EXPECT_TRUE(clock.audio_started);
    const double before = clock.clock;
    // The player reports 1 s with a note offset of +100 ms (sound that reaches
    // the ear late): the clock moves 15 % of the way towards 0.9 s after its
    // own step, so notes fall due later.
    clock.tick(true, 2.5f);
    clock.advance(1.0, 100);
    const double stepped = before + 1.0 / 60.0;
    EXPECT_NEAR(clock.clock, stepped + (0.9 - stepped) * 0.15, 1e-6);
    // No position yet (or 0): the clock just steps.
    const double again = clock.clock;
    clock.advance(0.0, 100);
    EXPECT_NEAR(clock.clock, again + 1.0 / 60.0, 1e-9);
}

// The clock after a number of steps at which the player reports `position(step)`.
double clock_after(int count, double (*position)(int)) {
    SongClock clock = SongClock::start(0.0f);
    clock.tick(true, 0.0f);
    for (int step = 1; step <= count; ++step) clock.advance(position(step), 0);
    return clock.clock;
}

TEST(SongClock, RunsFreelyOnceThePositionStandsStillOrGoesBack) {
    struct Case {
        const char* name;
        double (*position)(int);
        double expected;  // after 600 steps
    };
    const Case cases[] = {
        // Music that ends at 4.08 s: the clock goes on past it, a step at a time.
        {"music over", [](int step) { return std::min(step / 60.0, 4.08); }, 10.0},
        // A song that loops back to 0 at 5 s: the clock does not follow it back.
        {"loop back", [](int step) { return std::fmod(step / 60.0, 5.0); }, 10.0},
        // A read 10 ms early now and then is jitter, not a jump.
        {"jitter", [](int step) { return step / 60.0 - (step % 7 == 0 ? 0.01 : 0.0); }, 10.0},
        // A position that moves in steps of two frames still leads the clock.
        {"every other step", [](int step) { return (step / 2) * 2 / 60.0; }, 10.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(clock_after(600, c.position), c.expected, 0.02) << c.name;
}

TEST(SongClock, WithoutAudioNeverStartsASong) {
    SongClock clock = SongClock::start(2.5f);
    for (int step = 0; step < 400; ++step) EXPECT_FALSE(clock.tick(false, 2.5f));
}

}  // namespace
}  // namespace velorin
