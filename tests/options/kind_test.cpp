/*
 * Checks how a Kind reads text into a typed Value and how it describes itself in words. Each of
 * the first two tests walks a table, so a new case is one more row. The parse table pairs a kind
 * and a text with the expected value, or with nullopt for a rejection, which carries no reason of
 * its own. The second table covers the wording: parse errors quote expectation(), while help rows
 * use constraint() and placeholder(). A last test pins how numbers are written in those texts.
 */
#include "options/kind.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace velorin::cli {
namespace {

// One input and its outcome. An empty expected value means that the kind must reject the text; the
// label names the row when it fails.
struct ParseCase {
    const char* label;
    Kind kind;
    std::string text;
    std::optional<Value> expected;
};

// Builds the list that a list of choices or texts parses to. Each item is made a std::string
// explicitly, so that it compares equal to a parsed text value.
ValueList texts(std::initializer_list<const char*> items) {
    ValueList out;
    for (const char* i : items) out.emplace_back(std::string(i));
    return out;
}

// Several rows sit right at a limit. The lowest 64-bit integer is accepted, while
// 9223372036854775808 is one above the highest and fails. One leading plus is allowed, so "+42"
// passes and "+-1" does not. A size is split at its first x, which leaves "2x3" as the height of
// "1x2x3" and makes it fail. Text is not trimmed, neither as a whole nor between list items.
TEST(OptionsKindParse, AcceptsAndRejectsTexts) {
    // Declared in this order because "all" expands to the choices in declaration order. The word
    // is special only as the entire text of a list of choices; in "play,all" it is looked up as a
    // choice and rejected.
    const Kind screen = Kind::choice({"title", "play", "two words"});
    const ParseCase cases[] = {
        {"flag words in any case", Kind::flag(), "YES", Value(true)},
        {"flag off", Kind::flag(), "Off", Value(false)},
        {"flag zero", Kind::flag(), "0", Value(false)},
        {"flag TRUE", Kind::flag(), "TRUE", Value(true)},
        {"flag other word", Kind::flag(), "y", std::nullopt},
        {"flag empty", Kind::flag(), "", std::nullopt},
        {"text", Kind::text(), " a b ", Value(std::string(" a b "))},
        {"text empty", Kind::text(), "", std::nullopt},
        {"path", Kind::path(), "a/b.png", Value(std::filesystem::path("a/b.png"))},
        {"integer plus", Kind::integer(), "+42", Value(std::int64_t{42})},
        {"integer minus", Kind::integer(), "-7", Value(std::int64_t{-7})},
        {"integer lowest", Kind::integer(), "-9223372036854775808", Value(Kind::integer_lowest)},
        {"integer overflow", Kind::integer(), "9223372036854775808", std::nullopt},
        {"integer two signs", Kind::integer(), "+-1", std::nullopt},
        {"integer sign only", Kind::integer(), "-", std::nullopt},
        {"integer float text", Kind::integer(), "1.0", std::nullopt},
        {"integer space", Kind::integer(), " 1", std::nullopt},
        {"integer below range", Kind::integer(1, 60), "0", std::nullopt},
        {"integer above range", Kind::integer(1, 60), "61", std::nullopt},
        {"integer range ends", Kind::integer(1, 60), "60", Value(std::int64_t{60})},
        {"number", Kind::number(), "0.25", Value(0.25)},
        {"number exponent", Kind::number(), "1e3", Value(1000.0)},
        {"number leading plus", Kind::number(), "+2.5", Value(2.5)},
        {"number leading dot", Kind::number(), ".5", Value(0.5)},
        {"number plus minus", Kind::number(), "+-2", std::nullopt},
        {"number infinity", Kind::number(), "inf", std::nullopt},
        {"number nan", Kind::number(), "nan", std::nullopt},
        {"number too large", Kind::number(), "1e400", std::nullopt},
        {"number trailing text", Kind::number(), "1.5s", std::nullopt},
        {"number below range", Kind::number(0.1, 600), "0.05", std::nullopt},
        {"number at range start", Kind::number(0.1, 600), "0.1", Value(0.1)},
        {"number above range", Kind::number(0, 3600), "3601", std::nullopt},
        {"choice", screen, "play", Value(std::string("play"))},
        {"choice is case-sensitive", screen, "PLAY", std::nullopt},
        {"choice with a space", screen, "two words", Value(std::string("two words"))},
        {"size", Kind::size(), "1280x720", Value(Size{1280, 720})},
        {"size capital X", Kind::size(), "1280X720", Value(Size{1280, 720})},
        {"size plus signs", Kind::size(), "+640x+480", Value(Size{640, 480})},
        {"size zero width", Kind::size(), "0x720", std::nullopt},
        {"size star", Kind::size(), "1280*720", std::nullopt},
        {"size first x splits", Kind::size(), "1x2x3", std::nullopt},
        {"size too large", Kind::size(), "4294967296x1", std::nullopt},
        {"size minus", Kind::size(), "-1x1", std::nullopt},
        {"list of integers", Kind::list(Kind::integer(0, 9)), "1,2,3",
         Value(ValueList{Value(std::int64_t{1}), Value(std::int64_t{2}), Value(std::int64_t{3})})},
        {"list items are not trimmed", Kind::list(Kind::integer()), "1, 2", std::nullopt},
        {"list with an empty item", Kind::list(Kind::text()), "a,,b", std::nullopt},
        {"list of choices", Kind::list(screen), "play,title", Value(texts({"play", "title"}))},
        {"list of choices all", Kind::list(screen), "all",
         Value(texts({"title", "play", "two words"}))},
        {"list of text all is text", Kind::list(Kind::text()), "all", Value(texts({"all"}))},
        {"list all inside items", Kind::list(screen), "play,all", std::nullopt},
    };
    // Value compares its type as well as its content, so integer 42 and number 42.0 are different
    // results.
    for (const auto& c : cases) EXPECT_EQ(c.kind.parse(c.text), c.expected) << c.label;
}

// A kind and its three texts. An empty constraint means that the help row gets no note about
// accepted values, and only a flag has an empty placeholder, since it needs no value.
struct TextCase {
    Kind kind;
    std::string expectation;
    std::string constraint;
    std::string placeholder;
};

// A bound left at its extreme is not mentioned: integer(-5) reads "from -5" and integer_lowest
// with 9 reads "up to 9". The division -1.0 / 0.0 gives negative infinity, which likewise counts
// as no lower bound. The upper bound 1e21 must appear as a 1 with 21 zeros, without an exponent.
TEST(OptionsKindTexts, ExpectationConstraintAndPlaceholder) {
    const TextCase cases[] = {
        {Kind::flag(), "true or false (also 1/0, yes/no, on/off)", "", ""},
        {Kind::text(), "non-empty text", "", "TEXT"},
        {Kind::integer(), "an integer", "", "N"},
        {Kind::integer(1, 60), "an integer from 1 to 60", "from 1 to 60", "N"},
        {Kind::integer(-5), "an integer from -5", "from -5", "N"},
        {Kind::integer(Kind::integer_lowest, 9), "an integer up to 9", "up to 9", "N"},
        {Kind::number(), "a number", "", "NUMBER"},
        {Kind::number(0.1, 600), "a number from 0.1 to 600", "from 0.1 to 600", "NUMBER"},
        {Kind::number(0.5), "a number from 0.5", "from 0.5", "NUMBER"},
        {Kind::number(-1.0 / 0.0, 1e21), "a number up to 1000000000000000000000",
         "up to 1000000000000000000000", "NUMBER"},
        {Kind::choice({"lanes", "piano"}), "one of lanes | piano", "one of: lanes | piano",
         "CHOICE"},
        {Kind::size(), "a size like 1280x720", "", "WxH"},
        {Kind::path(), "a path", "", "PATH"},
        {Kind::list(Kind::choice({"a", "b"})), "a comma-separated selection of a | b (or all)",
         "comma-separated selection of: a | b (or all)", "CHOICE,CHOICE,\u2026"},
        {Kind::list(Kind::integer(0, 9)),
         "a comma-separated list, each item an integer from 0 to 9", "comma-separated, from 0 to 9",
         "N,N,\u2026"},
        {Kind::list(Kind::text()), "a comma-separated list, each item non-empty text",
         "comma-separated", "TEXT,TEXT,\u2026"},
    };
    // The rows have no label, so the expectation text identifies the row in the two later
    // messages.
    for (const auto& c : cases) {
        EXPECT_EQ(c.kind.expectation(), c.expectation);
        EXPECT_EQ(c.kind.constraint(), c.constraint) << c.expectation;
        EXPECT_EQ(c.kind.placeholder(), c.placeholder) << c.expectation;
    }
}

// The digits are the fewest that still identify the value, so 0.1 does not show its binary
// rounding error. Very small and very large values are written out in full: 1e-7 needs seven
// decimals, and the highest number takes 309 characters.
TEST(OptionsKindTexts, PlainNumberIsShortestWithoutExponent) {
    EXPECT_EQ(plain_number(0.1), "0.1");
    EXPECT_EQ(plain_number(600), "600");
    EXPECT_EQ(plain_number(1e-7), "0.0000001");
    EXPECT_EQ(plain_number(-2.5), "-2.5");
    EXPECT_EQ(plain_number(Kind::number_highest).size(), 309u);
}

}  // namespace
}  // namespace velorin::cli
