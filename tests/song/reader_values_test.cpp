/*
 * Runs the value parsers on bare strings, with no document around them. Their error texts
 * therefore carry no line prefix. Where a parser takes a label as its second argument, the
 * expected error repeats it, which is how a message can name the field it belongs to.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "song/track/format/values.hpp"

namespace velorin::track {
namespace {

// Digits may be missing on one side of the dot and a single sign may lead. Values outside the
// float range are no error: "1e-60" becomes 0 and "1e60" becomes infinity.
TEST(ReaderNumber, GrammarTable) {
    struct Case {
        const char* token;
        float value;
    };
    const Case good[] = {{"1", 1.0f},   {"-2.5", -2.5f},  {"+3", 3.0f},   {".5", 0.5f},
                         {"5.", 5.0f},  {"1e3", 1000.0f}, {"2E-1", 0.2f}, {"-0", -0.0f},
                         {"0.1", 0.1f}, {"1e-60", 0.0f}};
    for (const Case& c : good) {
        auto value = parse_number(c.token, "x");
        ASSERT_TRUE(value.has_value()) << c.token;
        // The comparison is exact, but -0 equals 0, so the sign of a zero is not covered here.
        EXPECT_EQ(*value, c.value) << c.token;
    }
    EXPECT_TRUE(std::isinf(*parse_number("inf", "x")));
    EXPECT_TRUE(std::isinf(*parse_number("1e60", "x")));
    EXPECT_LT(*parse_number("-infinity", "x"), 0.0f);
    EXPECT_TRUE(std::isnan(*parse_number("NaN", "x")));
    // The C function strtof would accept "0x10" and "nan(1)", and would stop early in "1,5"
    // instead of failing. The last entry is a digit outside ASCII.
    for (const char* bad : {"", "abc", "1,5", "--1", "+-1", "1e", "0x10", "1.2.3", "nan(1)", "١"}) {
        auto value = parse_number(bad, "volume");
        ASSERT_FALSE(value.has_value()) << bad;
        EXPECT_EQ(value.error(), std::string("invalid number for volume: '") + bad + "'");
    }
    // parse_number lets infinities and NaN through; callers that cannot take them need
    // parse_finite.
    EXPECT_FALSE(parse_finite("nan", "x").has_value());
    EXPECT_FALSE(parse_finite("-inf", "x").has_value());
}

TEST(ReaderWholeNumbers, DigitsWithOptionalPlus) {
    EXPECT_EQ(parse_whole("42"), 42u);
    EXPECT_EQ(parse_whole("+7"), 7u);
    // This is the largest 64-bit value. One more, in the list below, must be refused and not wrap
    // round to 0.
    EXPECT_EQ(parse_whole("18446744073709551615"), UINT64_MAX);
    for (const char* bad : {"", "+", "-1", "1.0", "1e2", "18446744073709551616", "++1"}) {
        EXPECT_FALSE(parse_whole(bad).has_value()) << bad;
    }
    // The second argument is an upper limit, so 5 fails against 4.
    EXPECT_FALSE(parse_whole("5", 4).has_value());
    EXPECT_EQ(parse_positive_integer("0", "beat_unit").error(),
              "invalid positive integer for beat_unit: '0'");
    EXPECT_EQ(*parse_positive_integer("3", "beat_unit"), 3u);
    EXPECT_EQ(parse_index("x", "note index").error(), "invalid index for note index: 'x'");
}

// An empty value counts as false, not as an error. The words are matched in lower case only, so
// "TRUE" is refused.
TEST(ReaderBool, Words) {
    for (const char* no : {"", "0", "no", "off", "false"})
        EXPECT_FALSE(*parse_bool(no, "mute")) << no;
    for (const char* yes : {"1", "on", "yes", "true"}) EXPECT_TRUE(*parse_bool(yes, "mute")) << yes;
    EXPECT_EQ(parse_bool("TRUE", "solo").error(), "invalid bool for solo: 'TRUE'");
}

// The error label tells which part failed: numerator, denominator, or the plain ratio when there
// is no slash. "3/" has an empty denominator and fails as a number, while "3/0" parses and fails
// on the zero.
TEST(ReaderRatio, FractionsAndErrors) {
    EXPECT_FLOAT_EQ(*parse_ratio("9/8"), 1.125f);
    EXPECT_FLOAT_EQ(*parse_ratio("1.5"), 1.5f);
    EXPECT_EQ(parse_ratio("3/0").error(), "ratio has zero denominator");
    EXPECT_EQ(parse_ratio("x/2").error(), "invalid number for ratio numerator: 'x'");
    EXPECT_EQ(parse_ratio("3/").error(), "invalid number for ratio denominator: ''");
    EXPECT_EQ(parse_ratio("q").error(), "invalid number for ratio: 'q'");
}

TEST(ReaderCurve, NamesAndError) {
    EXPECT_EQ(*parse_curve("ease-out"), kEaseOut);
    EXPECT_EQ(parse_curve("smooth").error(),
              "unknown curve 'smooth' (expected linear, ease-in, ease-out or ease)");
    EXPECT_EQ(*parse_envelope("0.25 ease-out"), (Envelope{0.25f, kEaseOut}));
    // A duration without a curve name gets kEase.
    EXPECT_EQ(*parse_envelope("0.5"), (Envelope{0.5f, kEase}));
    EXPECT_EQ(parse_envelope("x").error(), "invalid number for duration: 'x'");
}

TEST(ReaderPointList, PointsAndChecks) {
    auto points = parse_point_list("0 0 linear, 0.5 2, 1 -1 ease-in");
    ASSERT_TRUE(points.has_value());
    // Only x is held to 0..1; y may be 2 or -1. The second point names no curve and gets kEase.
    EXPECT_EQ(*points,
              (std::vector<WavePoint>{{0, 0, kLinear}, {0.5f, 2, kEase}, {1, -1, kEaseIn}}));
    EXPECT_TRUE(parse_point_list("  ")->empty());
    struct Case {
        const char* text;
        const char* message;
    };
    // Blank text is an empty list, but a comma promises another vertex, so "0 0," fails. 'nan'
    // does parse as a number and is caught by the range check on x.
    const Case bad[] = {
        {"0 0, 1", "wave vertex needs '<x> <y>' plus an optional curve"},
        {"0 0,", "wave vertex needs '<x> <y>' plus an optional curve"},
        {"0 0 ease ease", "wave vertex needs '<x> <y>' plus an optional curve"},
        {"1.5 0", "wave x must be within 0..=1"},
        {"nan 0", "wave x must be within 0..=1"},
        {"0.5 0, 0.25 1", "wave vertices must run in non-decreasing x"},
        {"a 0", "invalid number for wave x: 'a'"},
        {"0 b", "invalid number for wave y: 'b'"},
        {"0 0 wobble", "unknown curve 'wobble' (expected linear, ease-in, ease-out or ease)"},
    };
    for (const Case& c : bad) {
        auto result = parse_point_list(c.text);
        ASSERT_FALSE(result.has_value()) << c.text;
        EXPECT_EQ(result.error(), c.message) << c.text;
    }
}

TEST(ReaderWords, QuotedTextAndWords) {
    auto quoted = parse_quoted("\"la la\" rest");
    ASSERT_TRUE(quoted.has_value());
    EXPECT_EQ(quoted->text, "la la");
    // The rest starts right after the closing quote and keeps its leading space.
    EXPECT_EQ(quoted->rest, " rest");
    EXPECT_FALSE(parse_quoted("\"open").has_value());
    EXPECT_FALSE(parse_quoted("bare").has_value());
    Words words("  a\tbb  c ");
    EXPECT_EQ(words.next(), "a");
    EXPECT_EQ(words.peek(), "bb");
    EXPECT_EQ(words.next(), "bb");
    // Neither peek nor rest moves on: "c" is still there for the following next. Here rest also
    // drops the blanks around the word. Once the words are used up, next returns an empty string.
    EXPECT_EQ(words.rest(), "c");
    EXPECT_EQ(words.next(), "c");
    EXPECT_TRUE(words.done());
    EXPECT_EQ(words.next(), "");
}

}  // namespace
}  // namespace velorin::track
