/*
 * Checks how key presses and releases on a piano chart are graded over time. A tap goes from Open
 * to Done on its press; a hold goes from Open to Holding and is scored once, on release or when
 * advance reaches its end. Calls carry the song time and run forward: press and release judge one
 * key, while advance misses notes that went by and completes finished holds. Counts, combo,
 * accuracy, score and rank all follow from those judgements.
 */
#include "game/piano/piano_judge.hpp"

#include <gtest/gtest.h>

namespace velorin {
namespace {

PianoChart chart_of(std::vector<PianoNote> notes, float length = 10) {
    PianoChart chart;
    chart.notes = std::move(notes);
    chart.length = length;
    return chart;
}

PianoNote tap(std::uint32_t key, float start) {
    // The fields are in the order hold, end, key, start, so the end comes before the start and
    // swapping the two floats would still compile.
    return PianoNote{false, start + 0.1f, key, start};
}
PianoNote hold(std::uint32_t key, float start, float end) {
    return PianoNote{true, end, key, start};
}

TEST(PianoJudgePress, TapsAreScoredAtOnce) {
    PianoJudge judge(chart_of({tap(4, 0), tap(4, 1)}), Config::builtin());
    EXPECT_EQ(judge.press(4, 0.05f), (KeyJudged{4, Grade::Great}));
    EXPECT_EQ(judge.counts()[1], 1u);
    EXPECT_EQ(judge.combo(), 1u);
    EXPECT_EQ(judge.state(0), NoteState::Done);
    // Another key, or no note in reach: nothing is judged.
    EXPECT_FALSE(judge.press(5, 1.0f));
    // The first note is already Done and the second is still half a second away, so the press uses
    // up nothing.
    EXPECT_FALSE(judge.press(4, 0.5f));
    EXPECT_EQ(judge.press(4, 1.0f), (KeyJudged{4, Grade::Perfect}));
    EXPECT_TRUE(judge.all_done());
}

TEST(PianoJudgePress, APressTooLateJudgesNothing) {
    PianoJudge judge(chart_of({tap(0, 0)}), Config::builtin());
    EXPECT_FALSE(judge.press(0, 0.15f));
    // The note stays Open after a press out of reach; its miss is left to advance.
    EXPECT_EQ(judge.state(0), NoteState::Open);
}

TEST(PianoJudgeRelease, GradesTheReleaseAndKeepsTheWorse) {
    struct Case {
        float press;
        float release;
        Grade grade;
    };
    // A hold from 1 to 3 s.
    const Case cases[] = {
        {1.0f, 3.0f, Grade::Perfect},  {1.0f, 3.5f, Grade::Perfect},  // held past the end
        {1.0f, 2.96f, Grade::Perfect}, {1.0f, 2.95f, Grade::Great},   // 0.05 s early
        {1.0f, 2.87f, Grade::Good},    {1.0f, 2.5f, Grade::Miss},  // 0.5 s early: the hold is lost
        {1.12f, 3.0f, Grade::Good},                                // never better than the press
        {1.06f, 2.95f, Grade::Great},
    };
    for (const Case& c : cases) {
        // A note is judged once, so each case needs a fresh judge.
        PianoJudge judge(chart_of({hold(7, 1, 3)}), Config::builtin());
        const auto pressed = judge.press(7, c.press);
        ASSERT_TRUE(pressed);
        EXPECT_EQ(judge.state(0), NoteState::Holding);
        EXPECT_EQ(judge.counts(), (std::array<std::uint32_t, 4>{}));  // scored on release
        const auto released = judge.release(7, c.release);
        ASSERT_TRUE(released);
        // The result is the worse of two grades: a press at 1.12 is Good and a release at 3.0 is
        // Perfect, which gives Good. No advance runs here, so release itself must accept 3.5, past
        // the end, as Perfect.
        EXPECT_EQ(released->grade, c.grade) << c.press << " " << c.release;
        EXPECT_EQ(judge.counts()[static_cast<std::size_t>(c.grade)], 1u);
        EXPECT_EQ(judge.combo(), c.grade == Grade::Miss ? 0u : 1u);
        EXPECT_TRUE(judge.all_done());
    }
}

TEST(PianoJudgeRelease, ReleasingWithoutAHoldDoesNothing) {
    PianoJudge judge(chart_of({tap(2, 1), hold(3, 2, 4)}), Config::builtin());
    EXPECT_FALSE(judge.release(2, 1));
    EXPECT_FALSE(judge.release(3, 2));
    judge.press(2, 1);
    // The tap was finished by its press, so letting go of the key scores nothing.
    EXPECT_FALSE(judge.release(2, 1.05f));
}

TEST(PianoJudgeAdvance, MissesOpenNotesAndCompletesHolds) {
    PianoJudge judge(chart_of({hold(0, 1, 2), tap(1, 1.2f), tap(2, 3)}), Config::builtin());
    ASSERT_TRUE(judge.press(0, 1.06f));  // Great, held
    // The tap at 1.2 is only 0.1 s late and could still be hit, so it is not missed yet.
    EXPECT_TRUE(judge.advance(1.3f).empty());
    // The tap on key 1 went by; the hold is still held.
    EXPECT_EQ(judge.advance(1.5f), (std::vector<KeyJudged>{{1, Grade::Miss}}));
    EXPECT_EQ(judge.state(0), NoteState::Holding);
    // The hold's end is reached while still held: completed with its press grade.
    EXPECT_EQ(judge.advance(2.0f), (std::vector<KeyJudged>{{0, Grade::Great}}));
    // Counts are indexed by grade in the order Perfect, Great, Good, Miss: one Great from the hold
    // and one Miss from the tap.
    EXPECT_EQ(judge.counts(), (std::array<std::uint32_t, 4>{0, 1, 0, 1}));
    EXPECT_FALSE(judge.release(0, 2.1f));  // already done
    EXPECT_FALSE(judge.all_done());
    EXPECT_EQ(judge.advance(3.2f), (std::vector<KeyJudged>{{2, Grade::Miss}}));
    EXPECT_TRUE(judge.all_done());
}

TEST(PianoJudgeEnd, LatestHoldEndOrTapStartPlusThePad) {
    PianoJudge judge(chart_of({hold(0, 1, 6), tap(1, 4), tap(2, 5)}), Config::builtin());
    // The latest hold end, 6, beats the latest tap start, 5, and 1.5 s are added. The chart length
    // of 10 plays no part while there are notes.
    EXPECT_EQ(judge.end_time(), 7.5f);
    PianoJudge taps(chart_of({tap(0, 1), tap(1, 4)}), Config::builtin());
    EXPECT_EQ(taps.end_time(), 5.5f);  // a tap's end does not count

    PianoJudge empty(chart_of({}, 20), Config::builtin());
    // Without notes the chart length takes over: 20 + 1.5.
    EXPECT_EQ(empty.end_time(), 21.5f);
    EXPECT_FALSE(empty.finished(21.4f));
    EXPECT_TRUE(empty.finished(21.5f));
    // An empty chart has no notes to average over, yet still has to give a definite rank.
    EXPECT_EQ(empty.rank(), Rank::S);
    EXPECT_EQ(empty.score(), 0u);
}

TEST(PianoJudgeScore, SameScoringAsLanes) {
    PianoJudge judge(chart_of({tap(0, 1), tap(1, 2), hold(2, 3, 5), tap(3, 6)}), Config::builtin());
    judge.press(0, 1.0f);    // Perfect
    judge.press(1, 2.1f);    // Good
    judge.press(2, 3.0f);    // Perfect, held
    judge.release(2, 5.0f);  // Perfect
    judge.advance(7.0f);     // Miss
    EXPECT_NEAR(judge.accuracy(), (1 + 0.4f + 1 + 0) / 4, 1e-6);
    EXPECT_EQ(judge.rank(), Rank::C);  // 0.6
    // Three hits in a row, then the miss ends the combo while the maximum keeps its value.
    EXPECT_EQ(judge.max_combo(), 3u);
    // Ten million times the accuracy of 0.6; the tolerance of 1 absorbs float rounding.
    EXPECT_NEAR(judge.score(), 6000000.0, 1.0);
    EXPECT_TRUE(judge.finished(7.5f));
}

}  // namespace
}  // namespace velorin
