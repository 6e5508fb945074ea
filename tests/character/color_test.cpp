/*
 * Checks how hex color text becomes four float channels, first through parse_color alone and then
 * through the color lookup in a ConfigMap. Both return a result that holds either a Color or an
 * error. The tests compare the full display text of an error, so rewording a message breaks them.
 */
#include "character/color.hpp"

#include <gtest/gtest.h>

#include "character/character_file.hpp"

namespace velorin {
namespace {

struct ColorCase {
    const char* name;
    const char* text;
    Color expected;
};

TEST(ParseColor, AcceptsSixOrEightDigitsWithHashesAndBlanks) {
    // Each pair of digits becomes its byte over 255, so b8 gives 184 / 255 and ff gives 1. Without
    // a fourth pair, alpha is 1.
    const ColorCase cases[] = {
        {"six digits", "b89eff", {184 / 255.0f, 158 / 255.0f, 1.0f, 1.0f}},
        {"two hashes", "##b89eff", {184 / 255.0f, 158 / 255.0f, 1.0f, 1.0f}},
        {"upper case", "#B89EFF", {184 / 255.0f, 158 / 255.0f, 1.0f, 1.0f}},
        {"alpha pair", "ffffffcc", {1.0f, 1.0f, 1.0f, 204 / 255.0f}},
        {"blanks around", "  #000000\t", {0.0f, 0.0f, 0.0f, 1.0f}},
        {"blank before hash only", " #102030 ", {16 / 255.0f, 32 / 255.0f, 48 / 255.0f, 1.0f}},
    };
    for (const ColorCase& c : cases) {
        const auto parsed = parse_color(c.text);
        ASSERT_TRUE(parsed) << c.name << ": " << parsed.error().display();
        EXPECT_EQ(*parsed, c.expected) << c.name;
    }
}

TEST(ParseColor, RefusesOtherLengthsAndNonHexWithTheTextAsGiven) {
    const char* const bad[] = {
        "12345",      // five digits
        "1234567",    // seven digits
        "123456789",  // nine
        "",           // nothing
        "###",        // only hashes
        "12345g",     // not hexadecimal
        "+12345",     // a sign is not a digit
        "0x1234",     // nor a prefix
        "12 456",     // inner blank
        "ab\xc3\xa9"
        "cd",        // six bytes, not all ASCII
        "# 123456",  // blank between hash and digits
    };
    for (const char* text : bad) {
        const auto parsed = parse_color(text);
        ASSERT_FALSE(parsed) << text;
        EXPECT_EQ(parsed.error().display(), std::string("not a hex color: ") + text);
    }
}

TEST(ColorLookup, DefaultWhenAbsentAndKeyPrefixOnError) {
    const ConfigMap pairs{{"Theme:spark", "12345"}, {"Theme:note_fill", "##b89eff"}};
    const Color fallback{0.1f, 0.2f, 0.3f, 0.4f};
    EXPECT_EQ(color(pairs, "Theme:note_glow", fallback).value(), fallback);
    EXPECT_EQ(color(pairs, "Theme:note_fill", fallback).value(),
              (Color{184 / 255.0f, 158 / 255.0f, 1.0f, 1.0f}));
    // A key that is present but malformed gives an error instead of the fallback, so a typing
    // mistake in the config is reported. The lookup puts the key in front of parse_color's own
    // message.
    EXPECT_EQ(color(pairs, "Theme:spark", fallback).error().display(),
              "Theme:spark: not a hex color: 12345");
}

}  // namespace
}  // namespace velorin
