/*
 * Checks how best accuracies are read from text, kept in memory and written back. A line holds
 * accuracy, score and key; parsing drops a malformed line and carries on with the next. An
 * accuracy is looked up by key together with score, so one kept for another score is not found.
 */
#include "store/best_accuracies.hpp"

#include <gtest/gtest.h>

namespace velorin {
namespace {

TEST(BestAccuracies, ParsesAccuracyScoreThenKey) {
    // The key is the rest of the line: outer spaces and the carriage return go, inner spaces stay.
    // 4294967296 is one more than 32 bits can hold.
    const BestAccuracies read = BestAccuracies::parse(
        "97.25 8765432 Moon River.track\n"
        "  100 10000000   night   song.mid#piano  \r\n"
        "0 0 zero.track\n"
        "99.999 5 rounded.track\n"  // read to two decimals
        "100.01 5 above.track\n"    // no accuracy is above 100
        "-1 5 negative.track\n"
        "+50 5 plus.track\n"
        "5e1 5 exponent.track\n"
        "nan 5 nan.track\n"
        "50 5\n"  // no key
        "50 -5 score.track\n"
        "50 4294967296 big.track\n"
        "50\n"
        "\n");
    // The entries hold the score first, the reverse of the line's order.
    const BestAccuracies::Map expected{
        {"Moon River.track", {8765432, 97.25}},
        {"night   song.mid#piano", {10000000, 100.0}},
        {"zero.track", {0, 0.0}},
        {"rounded.track", {5, 100.0}},
    };
    EXPECT_EQ(read.entries(), expected);
}

TEST(BestAccuracies, LaterLineWinsAndAByteOrderMarkIsSkipped) {
    const BestAccuracies read = BestAccuracies::parse(
        "\xEF\xBB\xBF"
        "50 1 a.track\r\n60 2 a.track\n");
    EXPECT_EQ(read.of("a.track", 2), 60.0);
    // The later line replaced the whole entry, so score 1 is gone too.
    EXPECT_FALSE(read.of("a.track", 1));
}

TEST(BestAccuracies, RecordsTwoDecimalsAndReadsBackTheSame) {
    BestAccuracies kept;
    kept.record("b.track", 700, 97.254);
    kept.record("a.track#piano", 10000000, 100.0);
    kept.record("c.track", 5, 2.0 / 3.0);
    kept.record("d.track", 5, 75.625);   // (10 x 100 + 3 x 70) / 16, as the game shows it
    kept.record("bad.track", 5, 101.0);  // no such accuracy
    kept.record("", 5, 50.0);            // never written: it would not read back
    // Lines come out by key, not in the order recorded. 75.625 lies exactly halfway and is written
    // as 75.62, while 2/3 becomes 0.67.
    EXPECT_EQ(kept.serialize(),
              "100.00 10000000 a.track#piano\n97.25 700 b.track\n0.67 5 c.track\n"
              "75.62 5 d.track\n");
    BestAccuracies without_blank = BestAccuracies::parse(kept.serialize());
    EXPECT_EQ(without_blank.of("b.track", 700), 97.25);
    EXPECT_EQ(BestAccuracies::parse(without_blank.serialize()), without_blank);
}

TEST(BestAccuracies, AnAccuracyCountsOnlyForItsOwnScore) {
    BestAccuracies kept;
    kept.record("a.track", 700, 80.0);
    EXPECT_EQ(kept.of("a.track", 700), 80.0);
    EXPECT_FALSE(kept.of("a.track", 900)) << "a best set without an accuracy";
    EXPECT_FALSE(kept.of("b.track", 700));
    kept.record("a.track", 900, 85.5);
    EXPECT_EQ(kept.of("a.track", 900), 85.5);
}

}  // namespace
}  // namespace velorin
