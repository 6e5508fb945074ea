/*
 * Holds the score table to its text form and to the rule for recording a score. Text goes through
 * Scores::parse into a table that best() and entries() are asked about, and tables filled by
 * record() go out through serialize() and back through parse, so reading and writing are tied to
 * one line format.
 */
#include "store/scores.hpp"

#include <gtest/gtest.h>

namespace velorin {
namespace {

TEST(Scores, ParsesScoreThenKey) {
    // Eight lines go in and three entries come out: a refused line vanishes without stopping the
    // lines after it. Runs of spaces inside a key survive, those around it do not.
    Scores scores = Scores::parse(
        "+700 Moon River.track\n"
        "  9000   night   song.mid  \r\n"
        "1234\n"                // no key
        "12a song\n"            // not a number
        "-5 negative\n"         // unsigned only
        "4294967296 too big\n"  // above 32 bits
        "4294967295 max\n"
        "\n");
    EXPECT_EQ(scores.best("Moon River.track"), 700u);
    EXPECT_EQ(scores.best("night   song.mid"), 9000u);
    EXPECT_EQ(scores.best("max"), 4294967295u);
    EXPECT_EQ(scores.entries().size(), 3u);
}

TEST(Scores, LaterLineWins) {
    // Parsing goes by position, not by size; record() would have kept the 900.
    Scores scores = Scores::parse("900 a.track\n100 a.track\n");
    EXPECT_EQ(scores.best("a.track"), 100u);
}

TEST(Scores, FirstLineAfterAByteOrderMarkReads) {
    Scores scores = Scores::parse(
        "\xEF\xBB\xBF"
        "5 a.track\r\n6 b.track\r\n");
    EXPECT_EQ(scores.best("a.track"), 5u);
    EXPECT_EQ(scores.best("b.track"), 6u);
}

TEST(Scores, SerializesInByteOrderOfKeys) {
    Scores scores;
    scores.record("b.track", 5);
    scores.record("a.track#piano", 7);
    scores.record("B.track", 9);
    // 0xc3 comes last only if bytes compare as unsigned: B is 0x42, a is 0x61, b is 0x62.
    scores.record("\xc3\xa9t\xc3\xa9.track", 3);
    EXPECT_EQ(scores.serialize(),
              "9 B.track\n7 a.track#piano\n5 b.track\n3 \xc3\xa9t\xc3\xa9.track\n");
    EXPECT_EQ(Scores::parse(scores.serialize()), scores);
}

TEST(Scores, RecordKeepsOnlyABetterScore) {
    Scores scores = Scores::parse("700 song.track\n");
    EXPECT_FALSE(scores.record("song.track", 500));
    EXPECT_FALSE(scores.record("song.track", 700));
    EXPECT_EQ(scores.best("song.track"), 700u);
    EXPECT_TRUE(scores.record("song.track", 701));
    EXPECT_EQ(scores.best("song.track"), 701u);

    // An absent key counts as 0, so a first score of 0 is no improvement and leaves no entry.
    EXPECT_FALSE(scores.record("other.track", 0));
    EXPECT_FALSE(scores.best("other.track"));
    EXPECT_TRUE(scores.record("other.track", 1));
}

TEST(Scores, EscapesWhatTheLineCannotHold) {
    struct Case {
        std::string_view name;
        std::string key;
        std::string line;
    };
    const Case cases[] = {
        {"a line break", "line\nbreak.track", "10 line\\nbreak.track\n"},
        {"a tab", "a\tb", "10 a\\tb\n"},
        {"a carriage return", "a\rb", "10 a\\rb\n"},
        {"spaces at either end", " padded ", "10 \\x20padded\\x20\n"},
        {"a space inside stays", "two words", "10 two words\n"},
        {"a backslash is doubled", "a\\n", "10 a\\\\n\n"},
        {"a byte that is not UTF-8", "caf\xe9", "10 caf\\xe9\n"},
    };
    for (const Case& c : cases) {
        Scores scores;
        ASSERT_TRUE(scores.record(c.key, 10));
        EXPECT_EQ(scores.serialize(), c.line) << c.name;
        // Reads the expected line, not the serialized text, so unescaping is checked on its own.
        EXPECT_EQ(Scores::parse(c.line).best(c.key), 10u) << c.name;
    }
}

}  // namespace
}  // namespace velorin
