/*
 * Checks how Play judges notes: press() grades the open note of a lane, advance() turns notes past
 * the Good window into misses, and step_lanes() does both for one game step. Both ways of judging
 * feed the same counts, combo and health, which the tests read back. Clocks are passed in by hand,
 * so a test sets the distance to a note, and with it the grade, directly.
 */
#include <gtest/gtest.h>

#include "game/play/lanes_step.hpp"
#include "game/play/play.hpp"

namespace velorin {
namespace {

Chart chart_of(std::vector<ChartNote> notes, float length = 10) {
    return Chart{"test", std::move(notes), length};
}

TEST(PlayPress, GradeAtTheWindowEdges) {
    struct Case {
        float offset;
        std::optional<Grade> grade;
    };
    const Case cases[] = {
        {0.0f, Grade::Perfect},  {0.045f, Grade::Perfect}, {-0.045f, Grade::Perfect},
        {0.0451f, Grade::Great}, {-0.0451f, Grade::Great}, {0.09f, Grade::Great},
        {0.0901f, Grade::Good},  {0.14f, Grade::Good},     {-0.14f, Grade::Good},
        {0.15f, std::nullopt},   {-0.15f, std::nullopt},
    };
    // The note lies at 0 so that the distances are exactly the offsets.
    for (const Case& c : cases) {
        // A fresh Play for each case, because a judged note is used up and could not answer the
        // next press.
        Play play(chart_of({{2, 0.0f, 60}}), Config::builtin());
        const auto judged = play.press(2, c.offset);
        if (c.grade) {
            ASSERT_TRUE(judged) << c.offset;
            EXPECT_EQ(judged->grade, *c.grade) << c.offset;
            EXPECT_EQ(judged->lane, 2u);
            EXPECT_EQ(judged->time, 0.0f);
            EXPECT_TRUE(play.all_judged());
        } else {
            EXPECT_FALSE(judged) << c.offset;
            // An ignored press is no miss: the note can still be played.
            EXPECT_EQ(play.combo(), 0u);
            EXPECT_FALSE(play.all_judged());
            EXPECT_TRUE(play.press(2, 0.0f));
        }
    }
}

TEST(PlayPress, IgnoresOtherLanesAndLanesOutOfRange) {
    Play play(chart_of({{1, 1.0f, 60}}), Config::builtin());
    // Lane 0 exists but has no note here, while 4 and 99 lie outside the four lanes. These presses
    // are ignored and leave the note of lane 1 open.
    EXPECT_FALSE(play.press(0, 1.0f));
    EXPECT_FALSE(play.press(4, 1.0f));
    EXPECT_FALSE(play.press(99, 1.0f));
    EXPECT_TRUE(play.press(1, 1.0f));
}

TEST(PlayPress, TwoPressesJudgeTwoNotesNeverOneTwice) {
    Play play(chart_of({{0, 1.0f, 60}, {1, 1.02f, 62}, {0, 1.1f, 64}, {0, 3.0f, 65}}),
              Config::builtin());
    const auto first = play.press(0, 1.0f);
    // The note at 1.0 is 0.03 s away and would give Perfect, but it is used up, so the press takes
    // the one at 1.1: 0.07 s away, Great. The note at 1.02 is nearer but belongs to lane 1.
    const auto second = play.press(0, 1.03f);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->time, 1.0f);
    EXPECT_EQ(first->grade, Grade::Perfect);
    EXPECT_EQ(second->time, 1.1f);
    EXPECT_EQ(second->grade, Grade::Great);
    // The next note of lane 0 is far away: a third press judges nothing.
    EXPECT_FALSE(play.press(0, 1.04f));
    EXPECT_EQ(play.counts()[0] + play.counts()[1], 2u);
    // The ignored third press does not break the combo.
    EXPECT_EQ(play.combo(), 2u);
}

TEST(PlayAdvance, MissesOnlyAfterTheGoodWindow) {
    Play play(chart_of({{0, 1.0f, 60}, {3, 1.5f, 62}}), Config::builtin());
    EXPECT_TRUE(play.advance(1.0f).empty());
    EXPECT_TRUE(play.advance(1.13f).empty());
    // The clock is 0.15 s past the first note, just outside the 0.14 s window. One miss costs 0.07
    // health, which gives the 0.93 below, and the next advance() does not report it again.
    const auto misses = play.advance(1.15f);
    ASSERT_EQ(misses.size(), 1u);
    EXPECT_EQ(misses[0], (Judged{0, 1.0f, Grade::Miss}));
    EXPECT_TRUE(play.advance(1.2f).empty());
    EXPECT_EQ(play.counts()[3], 1u);
    EXPECT_FLOAT_EQ(play.health(), 0.93f);
    // The missed note can no longer be pressed; lane 0 has nothing left.
    EXPECT_FALSE(play.press(0, 1.0f));
    ASSERT_TRUE(play.next_in_lane(3));
    // The value is an index into the chart's notes, not a position within the lane: the first note
    // of lane 3 is note 1.
    EXPECT_EQ(*play.next_in_lane(3), 1u);
}

TEST(PlayAdvance, MissesComeInChartOrderAndBreakTheCombo) {
    Play play(chart_of({{0, 1.0f, 1}, {1, 1.1f, 2}, {2, 1.2f, 3}, {3, 1.3f, 4}, {0, 5.0f, 5}}),
              Config::builtin());
    // A note can be judged while an earlier one in another lane is still open.
    ASSERT_TRUE(play.press(1, 1.1f));
    EXPECT_EQ(play.combo(), 1u);
    // The notes at 1.0, 1.2 and 1.3 are overdue; 1.1 is already judged and 5.0 is still to come.
    const auto misses = play.advance(2.0f);
    ASSERT_EQ(misses.size(), 3u);
    EXPECT_EQ(misses[0].lane, 0u);
    EXPECT_EQ(misses[1].lane, 2u);
    EXPECT_EQ(misses[2].lane, 3u);
    EXPECT_EQ(play.combo(), 0u);
    EXPECT_EQ(play.max_combo(), 1u);
}

TEST(PlayHealth, FifteenMissesFailTheRun) {
    std::vector<ChartNote> notes;
    for (int i = 0; i < 20; ++i)
        notes.push_back({static_cast<std::uint32_t>(i % 4), 1.0f + 0.5f * i, 0});
    Play play(chart_of(notes, 20), Config::builtin());
    EXPECT_EQ(play.health(), 1.0f);
    // 1 + 6.5 + 0.2 = 7.7 s, and the fourteenth note lies at 7.5 s. Fourteen misses cost 14 * 0.07
    // = 0.98 and leave about 0.02; the fifteenth would go below 0, where health is clamped.
    float clock = 1.0f + 0.5f * 13 + 0.2f;  // past the fourteenth note
    auto step = step_lanes(play, {}, clock);
    EXPECT_EQ(step.misses.size(), 14u);
    EXPECT_FALSE(step.failed);
    EXPECT_GT(play.health(), 0.0f);
    clock += 0.5f;
    step = step_lanes(play, {}, clock);
    EXPECT_EQ(step.misses.size(), 1u);
    EXPECT_EQ(play.health(), 0.0f);
    EXPECT_TRUE(step.failed);
    // Five notes are still open, so a failed run is not a finished one.
    EXPECT_FALSE(step.finished);
}

TEST(PlayHealth, StaysWithinZeroAndOne) {
    Config rules = Config::builtin();
    rules.hp_start = 3;  // clamped at the start
    Play play(chart_of({{0, 1.0f, 0}}), rules);
    EXPECT_EQ(play.health(), 1.0f);
    ASSERT_TRUE(play.press(0, 1.0f));
    EXPECT_EQ(play.health(), 1.0f);

    rules.hp_start = 0.005f;
    Play good(chart_of({{0, 1.0f, 0}}), rules);
    // 0.12 s late is Good, which costs more health here than the 0.005 left, so the value stops at
    // 0.
    ASSERT_EQ(good.press(0, 1.12f)->grade, Grade::Good);
    EXPECT_EQ(good.health(), 0.0f);
}

TEST(PlayEnd, EmptyChart) {
    Play play(chart_of({}, 30), Config::builtin());
    EXPECT_TRUE(play.all_judged());
    // Without judged notes the accuracy is defined as 1 instead of dividing 0 by 0, while the
    // score stays 0. Without a last note the end is the chart length plus the pad: 30 + 1.5 =
    // 31.5.
    EXPECT_EQ(play.accuracy(), 1.0f);
    EXPECT_EQ(play.rank(), Rank::S);
    EXPECT_EQ(play.score(), 0u);
    EXPECT_EQ(play.end_time(), 31.5f);
    EXPECT_FALSE(play.finished(31.4f));
    EXPECT_TRUE(play.finished(31.5f));
    EXPECT_TRUE(play.advance(100).empty());
}

TEST(PlayEnd, FinishedNeedsEveryNoteJudgedAndTheEndPad) {
    Play play(chart_of({{0, 1.0f, 0}, {1, 2.0f, 0}}, 60), Config::builtin());
    EXPECT_EQ(play.end_time(), 3.5f);  // the last note, not the song length
    ASSERT_TRUE(play.press(0, 1.0f));
    EXPECT_FALSE(play.finished(4.0f));  // the second note is still open
    play.advance(4.0f);
    EXPECT_TRUE(play.all_judged());
    EXPECT_TRUE(play.finished(4.0f));
    // Judged notes alone are not enough: the clock passed in must also have reached 2.0 + 1.5 =
    // 3.5.
    EXPECT_FALSE(play.finished(3.4f));
}

TEST(LanesStep, JudgesPressedLanesInOrderThenMisses) {
    Play play(chart_of({{0, 0.5f, 0}, {3, 1.0f, 0}, {1, 1.01f, 0}}), Config::builtin());
    // Hits come in lane order, 1 before 3, although the note of lane 3 is earlier in the chart.
    // The note at 0.5 s is half a second overdue and becomes the miss.
    const auto step = step_lanes(play, {false, true, false, true}, 1.0f);
    ASSERT_EQ(step.hits.size(), 2u);
    EXPECT_EQ(step.hits[0].lane, 1u);
    EXPECT_EQ(step.hits[1].lane, 3u);
    ASSERT_EQ(step.misses.size(), 1u);
    EXPECT_EQ(step.misses[0].lane, 0u);
    EXPECT_FALSE(step.finished);
    // The last note plus the pad: 1.01 + 1.5 = 2.51.
    EXPECT_TRUE(step_lanes(play, {}, 2.51f).finished);
}

}  // namespace
}  // namespace velorin
