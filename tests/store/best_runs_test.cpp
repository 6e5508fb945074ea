/*
 * Checks the text form of best runs, where a line holds score, day, full combo mark and key. A
 * malformed line is dropped without harm to its neighbours, and a run is found only under the key
 * and score it was recorded with.
 */
#include "store/best_runs.hpp"

#include <gtest/gtest.h>

namespace velorin {
namespace {

TEST(BestRuns, ParsesScoreDateMarkThenKey) {
    // Keys are escaped in the text: a backslash followed by t reads as a tab, and a doubled
    // backslash as a single one.
    const BestRuns read = BestRuns::parse(
        "8765432 2027-01-03 fc Moon River.track\n"
        "  10000000 2026-12-31 -   night   song.mid#piano#hard  \r\n"
        "5 2027-13-01 fc month.track\n"  // no such month
        "5 2027-1-3 fc short-date.track\n"
        "5 2027-01-03 yes mark.track\n"
        "-5 2027-01-03 fc score.track\n"
        "5 2027-01-03 fc\n"  // no key
        "5 2027-01-03 fc tab\\tin\\\\key.track\n"
        "\n");
    // The mark fc reads as true and a dash as false; any other word, such as yes above, loses the
    // line.
    const BestRuns::Map expected{
        {"Moon River.track", {8765432, "2027-01-03", true}},
        {"night   song.mid#piano#hard", {10000000, "2026-12-31", false}},
        {"tab\tin\\key.track", {5, "2027-01-03", true}},
    };
    EXPECT_EQ(read.entries(), expected);
}

TEST(BestRuns, RecordsAndReadsBackTheSame) {
    BestRuns kept;
    kept.record("b.track#hard", 700, "2027-01-03", true);
    kept.record("a.track", 10000000, "2026-02-28", false);
    kept.record("line\nbreak.track", 5, "2027-01-03", false);
    kept.record("bad-date.track", 5, "yesterday", false);  // never kept
    kept.record(" padded.track", 5, "2027-01-03", false);  // would not read back
    // The line break in the key is written as backslash and n, which keeps the entry on one line.
    // Entries are ordered by key.
    EXPECT_EQ(kept.serialize(),
              "10000000 2026-02-28 - a.track\n700 2027-01-03 fc b.track#hard\n"
              "5 2027-01-03 - line\\nbreak.track\n");
    BestRuns without_padded = BestRuns::parse(kept.serialize());
    EXPECT_EQ(without_padded.entries().size(), 3u);
    EXPECT_EQ(BestRuns::parse(without_padded.serialize()), without_padded);
    EXPECT_TRUE(is_day(today()));
}

TEST(BestRuns, ARunCountsOnlyForItsOwnScore) {
    BestRuns kept;
    kept.record("a.track", 700, "2027-01-03", true);
    ASSERT_TRUE(kept.of("a.track", 700));
    EXPECT_TRUE(kept.of("a.track", 700)->full_combo);
    EXPECT_FALSE(kept.of("a.track", 800)) << "a best set since by a version without this file";
    EXPECT_FALSE(kept.of("b.track", 700));
}

}  // namespace
}  // namespace velorin
