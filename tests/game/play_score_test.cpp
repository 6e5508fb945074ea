/*
 * Checks the arithmetic that turns judgements into results: points over the note count give the
 * score, accuracy gives the rank, and a Session reads both from either a Play or a PianoPlay.
 * Tables of edge values test the plain functions; the other tests reach known numbers through real
 * presses.
 */
#include <gtest/gtest.h>

#include <limits>

#include "game/judge/tally.hpp"
#include "game/play/play.hpp"
#include "game/play/score_key.hpp"
#include "game/play/session.hpp"

namespace velorin {
namespace {

TEST(Score, FullValueRunScoresTheMaximumForAnyNoteCount) {
    // Multiplying first and dividing afterwards would be one off for some counts
    // (217 notes, for example).
    for (std::size_t n : {1u, 3u, 7u, 215u, 217u, 1000u, 4099u}) {
        float points = 0;
        // Adding 1.0f is exact in a float up to 2^24, so points equals n and points / n is exactly
        // 1.
        for (std::size_t i = 0; i < n; ++i) points += 1.0f;
        EXPECT_EQ(score_for(points, n, 10000000.0f), 10000000u) << n;
    }
}

TEST(Score, RoundsHalvesAwayFromZeroAndSaturates) {
    struct Case {
        float points;
        std::size_t notes;
        float max_score;
        std::uint32_t score;
    };
    // 4294967296 is one more than a uint32_t can hold. Converting a float that is out of range, or
    // NaN, to an integer is undefined in C++, so such values have to be settled before the
    // conversion.
    const Case cases[] = {
        {1.0f, 4, 10.0f, 3},  // 2.5 rounds up
        {3.0f, 4, 10.0f, 8},  // 7.5 rounds up
        {1.0f, 8, 10.0f, 1},  // 1.25
        {0.7f, 1, 10000000.0f, 7000000},
        {0.0f, 5, 10000000.0f, 0},
        {1.0f, 0, 10000000.0f, 0},  // no notes
        {-1.0f, 1, 10.0f, 0},       // negative gives 0
        {1.0f, 1, 1e12f, std::numeric_limits<std::uint32_t>::max()},
        {1.0f, 1, 4294967296.0f, std::numeric_limits<std::uint32_t>::max()},
        {1.0f, 1, std::numeric_limits<float>::infinity(),
         std::numeric_limits<std::uint32_t>::max()},
        {1.0f, 1, std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(score_for(c.points, c.notes, c.max_score), c.score)
            << c.points << " " << c.notes << " " << c.max_score;
    }
}

TEST(Score, DividesByTheChartsNoteCountNotTheJudgedCount) {
    Chart chart{"t", {{0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {3, 4, 0}}, 5};
    Play play(chart, Config::builtin());
    ASSERT_TRUE(play.press(0, 1));
    // One Perfect of four notes is 1 / 4 of 10,000,000. Accuracy divides by the single note judged
    // so far and is still 1.
    EXPECT_EQ(play.score(), 2500000u);
    EXPECT_EQ(play.accuracy(), 1.0f);
}

TEST(Rank, AtEachThreshold) {
    const Config rules = Config::builtin();
    struct Case {
        float accuracy;
        Rank rank;
    };
    // A threshold belongs to the better rank: 0.95 is still S, 0.9499 is A.
    const Case cases[] = {
        {1.0f, Rank::S},    {0.95f, Rank::S}, {0.9499f, Rank::A}, {0.85f, Rank::A},
        {0.8499f, Rank::B}, {0.7f, Rank::B},  {0.6999f, Rank::C}, {0.5f, Rank::C},
        {0.4999f, Rank::D}, {0.0f, Rank::D},
    };
    for (const Case& c : cases) EXPECT_EQ(rank_for(c.accuracy, rules), c.rank) << c.accuracy;
}

TEST(Rank, FollowsTheAccuracyOfThePlay) {
    // Perfect, Great, Good, Miss: (1 + 0.7 + 0.4 + 0) / 4 = 0.525.
    Chart chart{"t", {{0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {0, 4, 0}}, 5};
    Play play(chart, Config::builtin());
    EXPECT_EQ(play.press(0, 1.0f)->grade, Grade::Perfect);
    // 0.08 s late is Great; 2.88 is 0.12 s early for the note at 3, so Good.
    EXPECT_EQ(play.press(0, 2.08f)->grade, Grade::Great);
    EXPECT_EQ(play.press(0, 2.88f)->grade, Grade::Good);
    play.advance(4.5f);
    EXPECT_NEAR(play.accuracy(), 0.525f, 1e-6);
    EXPECT_EQ(play.rank(), Rank::C);
    EXPECT_EQ(play.counts(), (std::array<std::uint32_t, 4>{1, 1, 1, 1}));
    EXPECT_NEAR(play.score(), 5250000.0, 1.0);  // 32-bit float points
    // A Good keeps the combo going, so three hits count before the miss ends it.
    EXPECT_EQ(play.max_combo(), 3u);
}

TEST(Session, ReadsWhicheverRunItHolds) {
    Chart chart{"t", {{0, 1, 0}, {1, 2, 0}}, 5};
    Play play(chart, Config::builtin());
    play.press(0, 1.0f);
    const Session lanes(play);
    EXPECT_FALSE(lanes.is_piano());
    EXPECT_EQ(lanes.score(), 5000000u);
    EXPECT_EQ(lanes.combo(), 1u);
    EXPECT_EQ(lanes.counts()[0], 1u);
    EXPECT_FLOAT_EQ(lanes.hp(), 1.0f);

    PianoChart piano;
    piano.notes = {{false, 1.0f, 3, 1.0f}};
    piano.length = 4;
    PianoPlay keyboard(piano, Config::builtin());
    ASSERT_TRUE(keyboard.key("KeyS", true));  // key 3
    // The queued key is judged at 1.05, 0.05 s late: Great, worth 0.7 of the maximum in a chart of
    // one note. An accuracy of 0.7 sits right on the threshold of B.
    keyboard.update(1.05f, 1.0f / 60);
    const Session keys(keyboard);
    EXPECT_TRUE(keys.is_piano());
    EXPECT_EQ(keys.score(), 7000000u);
    EXPECT_EQ(keys.rank(), Rank::B);
    EXPECT_EQ(keys.max_combo(), 1u);
}

TEST(ScoreKey, MarksPianoRuns) {
    EXPECT_EQ(score_key("song.track", false), "song.track");
    // The suffix keeps a song's piano result apart from its lanes result.
    EXPECT_EQ(score_key("song.track", true), "song.track#piano");
}

}  // namespace
}  // namespace velorin
