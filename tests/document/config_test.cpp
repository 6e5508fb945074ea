/*
 * Checks how header-and-key text becomes settings in two stages. The line reader turns the text
 * into a map from qualified keys, such as Timing:lead_in, to raw text values; number and gap then
 * look up one key in such a map and convert its text. Both stages report failure as a returned
 * error, and the tests compare its display text word for word, so rewording a message breaks them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "document/config_lines.hpp"
#include "document/config_values.hpp"

namespace velorin {
namespace {

// A failed parse is recorded but does not stop the calling test, which goes on with an empty map;
// its later comparisons may then fail as well.
ConfigMap pairs_ok(std::string_view text) {
    auto map = parse_pairs(text);
    // The streamed part is evaluated only when the check fails, so error() is not called on a
    // result that holds a map.
    EXPECT_TRUE(map) << map.error().display();
    return map ? *map : ConfigMap{};
}

TEST(ConfigLines, QualifiesKeysWithEveryOpenHeader) {
    // The text mixes line forms on purpose: the indented line loses its outer blanks but keeps the
    // double blank inside the value, the tab-only line is skipped, a carriage return before the
    // newline is dropped, "#Timing" without a blank is still a header, and the last line needs no
    // newline.
    const ConfigMap map = pairs_ok(
        "top 1\n"
        "# Timing\n"
        "lead_in 2.5\n"
        "   indented   value with  blanks  \n"
        "\t\n"
        "## Sub\n"
        "deep x\n"
        "### Deeper\n"
        "empty\n"
        "# Other\r\n"
        "lead_in 3\r\n"
        "#Timing\n"
        "again 4");
    // The parentheses around ConfigMap keep the commas in its braces from being taken as macro
    // argument separators.
    EXPECT_EQ(map, (ConfigMap{
                       {"top", "1"},
                       {"Timing:lead_in", "2.5"},
                       {"Timing:indented", "value with  blanks"},
                       {"Timing:Sub:deep", "x"},
                       {"Timing:Sub:Deeper:empty", ""},
                       {"Other:lead_in", "3"},
                       {"Timing:again", "4"},
                   }));
}

// A header replaces the open one at its own level and closes the deeper ones: "## D" drops both B
// and C, giving A:D:d, and "# E" drops everything under A.
TEST(ConfigLines, GoingBackUpRebuildsThePrefix) {
    const ConfigMap map = pairs_ok("# A\n## B\n### C\nc 1\n## D\nd 2\n# E\n## F\nf 3\n");
    EXPECT_EQ(map, (ConfigMap{{"A:B:C:c", "1"}, {"A:D:d", "2"}, {"E:F:f", "3"}}));
}

// Duplicates are judged by the qualified key over the whole text, so opening a header again does
// not start afresh: the second Timing block still clashes with the first.
TEST(ConfigLines, ErrorsEndTheRead) {
    struct Case {
        std::string_view text;
        std::string_view error;
    };
    const Case cases[] = {
        {"## Sub\nkey 1\n", "Subheader found without a corresponding header"},
        {"# A\n### C\n", "Subheader found without a corresponding header"},
        {"# Timing\nlead_in 2.5\nlead_in 3\n", "Multiple values found for key: Timing:lead_in"},
        {"# Timing\nlead_in 2.5\n# Score\n# Timing\nlead_in 1\n",
         "Multiple values found for key: Timing:lead_in"},
        {"key\nkey\n", "Multiple values found for key: key"},
        {"# A\n## B\nk 1\n# A\n## B\nk 2\n", "Multiple values found for key: A:B:k"},
    };
    for (const Case& c : cases) {
        const auto map = parse_pairs(c.text);
        ASSERT_FALSE(map) << c.text;
        EXPECT_EQ(map.error().display(), c.error) << c.text;
        // The raw reader must fail on the same texts with the same message as parse_pairs.
        const auto raw = config::parse_config_str(c.text);
        ASSERT_FALSE(raw);
        EXPECT_EQ(raw.error().display(), c.error);
    }
}

// Every key repeats its header names, so many keys under a very long header
// would make the map far larger than the text: such a text fails, while
// long names in files of a sensible size still read.
TEST(ConfigLines, KeysRepeatingHugeHeadersFailInsteadOfGrowingWithoutBound) {
    // Levels start at 1 and rise by one, so no subheader lacks its parent, and the numbered keys
    // k0, k1 and so on cannot collide; the total key length is then the only thing left to fail. A
    // key takes about depth * (name_length + 1) characters: 300 x 2000 comes to some 600 KB, while
    // 200000 x 200000 would need about 40 GB.
    const auto text_of = [](std::size_t name_length, std::size_t keys, std::size_t depth) {
        std::string text;
        for (std::size_t level = 1; level <= depth; ++level) {
            text.append(level, '#').append(" ").append(name_length, 'n').append("\n");
        }
        for (std::size_t i = 0; i < keys; ++i) {
            text += 'k';
            text += std::to_string(i);
            text += " 1\n";
        }
        return text;
    };
    struct Case {
        std::size_t name_length;
        std::size_t keys;
        std::size_t depth;
        bool reads;
    };
    const Case cases[] = {
        {300, 2000, 1, true},
        {40, 200, 30, true},
        {200000, 200000, 1, false},
        {20000, 100000, 10, false},
    };
    for (const Case& c : cases) {
        const std::string text = text_of(c.name_length, c.keys, c.depth);
        const auto map = parse_pairs(text);
        // This must stop the test on a mismatch, because the branches below read the map or the
        // error according to the expected outcome.
        ASSERT_EQ(map.has_value(), c.reads) << c.name_length << " x " << c.keys;
        if (c.reads) {
            EXPECT_EQ(map->size(), c.keys);
        } else {
            EXPECT_EQ(map.error().display(),
                      "Qualified keys too long in total (header names are repeated in every key)");
        }
    }
}

TEST(ConfigLines, SameKeyUnderDifferentHeadersIsAllowed) {
    const ConfigMap map = pairs_ok("# Rank\nrank_s 0.95\n# Other\nrank_s 1\nrank_s_2 1\n");
    EXPECT_EQ(map.size(), 3u);
    EXPECT_TRUE(parse_pairs("").has_value());
    EXPECT_TRUE(pairs_ok("\n\n   \n").empty());
}

// Out-of-range exponents are not errors: 1e999 becomes infinity and 1e-999 becomes zero, while
// 1e-40, below the smallest normal float, keeps its subnormal value.
TEST(ConfigValues, NumberReadsTheStandardGrammar) {
    struct Case {
        std::string_view value;
        float expected;
    };
    const Case cases[] = {
        {"0.045", 0.045f},
        {"  2.5 ", 2.5f},
        {"10000000", 1e7f},
        {"-0.01", -0.01f},
        {"+1", 1.0f},
        {"1.", 1.0f},
        {".5", 0.5f},
        {"1e3", 1000.0f},
        {"2.5E-1", 0.25f},
        {"1e+2", 100.0f},
        {"007", 7.0f},
        {"1e999", std::numeric_limits<float>::infinity()},
        {"-1e999", -std::numeric_limits<float>::infinity()},
        {"1e-999", 0.0f},
        {"inf", std::numeric_limits<float>::infinity()},
        {"-Infinity", -std::numeric_limits<float>::infinity()},
        {"1e-40", 1e-40f},
    };
    for (const Case& c : cases) {
        // Filling the map directly lets the outer blanks of "  2.5 " reach number, since the line
        // reader would have trimmed them.
        const ConfigMap map{{"S:k", std::string(c.value)}};
        const auto value = number(map, "S:k");
        ASSERT_TRUE(value) << c.value << ": " << value.error().display();
        EXPECT_EQ(*value, c.expected) << c.value;
    }
    // NaN compares unequal even to itself, so these spellings cannot go in the table above.
    for (const std::string_view nan : {"NaN", "nan", "-nan"}) {
        const auto value = number(ConfigMap{{"k", std::string(nan)}}, "k");
        ASSERT_TRUE(value) << nan;
        EXPECT_TRUE(std::isnan(*value));
    }
}

// The whole value has to be a number: "1.2.3" is refused, not read as 1.2. A value of blanks only
// counts as empty, and a missing key has a message of its own.
TEST(ConfigValues, NumberAndGapErrors) {
    struct Case {
        std::string_view value;
        std::string_view reason;
    };
    const Case cases[] = {
        {"fast", "invalid float literal"},
        {"none", "invalid float literal"},
        {"1.2.3", "invalid float literal"},
        {".", "invalid float literal"},
        {"+", "invalid float literal"},
        {"1e", "invalid float literal"},
        {"0x10", "invalid float literal"},
        {"1 2", "invalid float literal"},
        {"1_000", "invalid float literal"},
        {"nan(1)", "invalid float literal"},
        {"", "cannot parse float from empty string"},
        {" \t", "cannot parse float from empty string"},
    };
    for (const Case& c : cases) {
        const ConfigMap map{{"Timing:lead_in", std::string(c.value)}};
        const auto value = number(map, "Timing:lead_in");
        ASSERT_FALSE(value) << c.value;
        EXPECT_EQ(value.error().display(),
                  "key Timing:lead_in is not a number: " + std::string(c.reason))
            << c.value;
    }
    EXPECT_EQ(number(ConfigMap{}, "Rank:rank_c").error().display(), "missing key Rank:rank_c");
    EXPECT_EQ(gap(ConfigMap{}, "Difficulty:hard").error().display(), "missing key Difficulty:hard");
}

TEST(ConfigValues, GapReadsNoneAsNoLimit) {
    const ConfigMap map = pairs_ok("# Difficulty\neasy 0.35\nhard  none \nnormal\nodd None\n");
    EXPECT_EQ(gap(map, "Difficulty:easy").value(), 0.35f);
    // An empty optional is a successful result here, so value() succeeds; a bad value or a missing
    // key gives an error instead. Only lower-case "none" has this meaning, as the "odd" key shows.
    EXPECT_EQ(gap(map, "Difficulty:hard").value(), std::nullopt);
    EXPECT_EQ(gap(map, "Difficulty:normal").error().display(),
              "key Difficulty:normal is not a number: cannot parse float from empty string");
    EXPECT_EQ(gap(map, "Difficulty:odd").error().display(),
              "key Difficulty:odd is not a number: invalid float literal");
}

}  // namespace
}  // namespace velorin
