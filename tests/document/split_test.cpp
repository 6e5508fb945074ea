/*
 * Pins the way from raw text to nested blocks: text is cut into lines and trimmed, headers are
 * classified and tracked by depth, and split_document combines these into a preamble, top-level
 * blocks and nested instances. A header counts only when # is the first character of its line, and
 * nesting may deepen by one level at a time. A body's line number names the file line of its first
 * kept content line, which later code needs to place errors.
 */
#include <gtest/gtest.h>

#include <string>

#include "document/block.hpp"
#include "document/header.hpp"
#include "document/text.hpp"

namespace velorin {
namespace {

SplitDocument split_ok(std::string_view text) {
    auto split = split_document(text);
    EXPECT_TRUE(split) << split.error().display();
    // A failed split comes back as an empty document with the failure already recorded, so tests
    // check the block count or use at() before reading further.
    return split ? *split : SplitDocument{};
}

TEST(SplitLines, DropsCarriageReturnBeforeFeedAndKeepsLastLine) {
    // A line feed ends a line rather than separating two: empty text has no lines, a lone feed
    // makes one empty line, and "a\n\n" makes two lines, not three.
    EXPECT_EQ(split_lines(""), (std::vector<std::string_view>{}));
    EXPECT_EQ(split_lines("\n"), (std::vector<std::string_view>{""}));
    EXPECT_EQ(split_lines("a\r\nb\nc"), (std::vector<std::string_view>{"a", "b", "c"}));
    EXPECT_EQ(split_lines("a\n\n"), (std::vector<std::string_view>{"a", ""}));
    // Only a carriage return directly before a line feed is dropped.
    EXPECT_EQ(split_lines("a\rb\r\r\n"), (std::vector<std::string_view>{"a\rb\r"}));
    // A leading byte order mark is not content; one further in is.
    EXPECT_EQ(split_lines("\xEF\xBB\xBF# A\n\xEF\xBB\xBFx"),
              (std::vector<std::string_view>{"# A", "\xEF\xBB\xBFx"}));
}

TEST(Text, TrimsUnicodeWhiteSpaceOnly) {
    // White space is matched by whole code points, so the multi-byte ideographic and no-break
    // spaces go along with the tab.
    EXPECT_EQ(trim("\u3000 koto\u00a0\t"), "koto");
    EXPECT_EQ(trim("\u2003x\u2028"), "x");
    // A non-breaking zero width character is not white space.
    EXPECT_EQ(trim("\u200bx"), "\u200bx");
    // Malformed bytes are content, never white space.
    EXPECT_EQ(trim("\xe3\x80 x \xc2"), "\xe3\x80 x \xc2");
    // The ideographic space counts as blank here too, in step with trim.
    EXPECT_TRUE(is_blank(" \t\u3000"));
    EXPECT_FALSE(is_blank(" . "));
    // The key ends at the first white space, and the whole run after it is dropped, even when it
    // mixes wide and plain spaces.
    EXPECT_EQ(split_key_value("lead_in\u3000 2.5"),
              (std::pair<std::string_view, std::string_view>{"lead_in", "2.5"}));
    // A key without a value gives an empty value instead of failing.
    EXPECT_EQ(split_key_value("key"), (std::pair<std::string_view, std::string_view>{"key", ""}));
}

TEST(Text, RecognisesValidUtf8) {
    // Covers sequences of one, two, three and four bytes.
    EXPECT_TRUE(is_valid_utf8("plain \u00e9\u3000\U0001F3B9"));
    EXPECT_FALSE(is_valid_utf8("\xff"));
    EXPECT_FALSE(is_valid_utf8("\xc0\x80"));          // overlong
    EXPECT_FALSE(is_valid_utf8("\xed\xa0\x80"));      // surrogate
    EXPECT_FALSE(is_valid_utf8("\xf4\x90\x80\x80"));  // beyond U+10FFFF
    EXPECT_FALSE(is_valid_utf8("\xe3\x80"));          // cut short
}

TEST(Header, ClassifiesLevelAndTrimmedName) {
    struct Case {
        std::string_view line;
        // Empty for a line that is not a header; its name is then not compared.
        std::optional<std::size_t> level;
        std::string_view name;
    };
    // The level is the length of the leading run of #, so "# #x" has level 1 and the second #
    // belongs to the name. A lone # is still a header, with an empty name.
    const Case cases[] = {
        {"## koto", 2, "koto"},
        {"##koto", 2, "koto"},
        {"##   koto \t", 2, "koto"},
        {"#", 1, ""},
        {"### a b ", 3, "a b"},
        {"# #x", 1, "#x"},
        {" # indented", std::nullopt, ""},
        {"", std::nullopt, ""},
        {"text # not a header", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const auto header = header::classify(c.line);
        // Presence is compared first, so that *c.level below has a value whenever a header was
        // found.
        ASSERT_EQ(header.has_value(), c.level.has_value()) << c.line;
        if (!header) continue;
        EXPECT_EQ(header->level, *c.level) << c.line;
        EXPECT_EQ(header->name, c.name) << c.line;
    }
}

TEST(Header, ParserGoesUpAnyNumberOfLevelsButDownOnlyOne) {
    header::Parser parser;
    // The result has two layers: an empty optional means the line is content, while a header at a
    // forbidden depth gives a present result that holds an error.
    EXPECT_FALSE(parser.parse_header("content"));
    EXPECT_FALSE(*parser.parse_header("## too deep"));
    // A refused header must leave the parser's state as it was.
    EXPECT_EQ(parser.depth(), 0u);
    auto first = parser.parse_header("# A");
    ASSERT_TRUE(first && *first);
    EXPECT_EQ((*first)->pop, 0u);
    ASSERT_TRUE(*parser.parse_header("## B"));
    ASSERT_TRUE(*parser.parse_header("### C"));
    // From depth 3 only levels up to 4 are allowed. The pop count of the next header shows that
    // this attempt changed nothing.
    EXPECT_FALSE(*parser.parse_header("##### E"));
    auto up = parser.parse_header("## D");
    ASSERT_TRUE(up && *up);
    // pop says how many open levels end before the new one starts. Going from depth 3 to a header
    // of level 2 closes C and B, 3 - 2 + 1 = 2, and leaves A as the parent of D.
    EXPECT_EQ((*up)->pop, 2u);
    EXPECT_EQ(parser.path(), (std::vector<std::string>{"A", "D"}));
}

TEST(Split, BuildsBlocksInstancesAndPreamble) {
    const SplitDocument split = split_ok(
        "@import std:drums\n"   // 1
        "\n"                    // 2
        "# Sounds\n"            // 3
        "own line\n"            // 4
        "## kick\n"             // 5
        "sine 1\n"              // 6
        "### inner\n"           // 7
        "deep\n"                // 8
        "## snare\n"            // 9
        "# Layers\n"            // 10
        "  # not a header\n");  // 11
    // The preamble keeps its blank line, unlike the bodies of blocks.
    EXPECT_EQ(split.preamble, (Lines{"@import std:drums", ""}));
    ASSERT_EQ(split.blocks.size(), 2u);
    const Block& sounds = split.blocks[0];
    EXPECT_EQ(sounds.name, "Sounds");
    EXPECT_EQ(sounds.line, 4u);
    EXPECT_EQ(sounds.first_subheader_line, 5u);
    EXPECT_EQ(sounds.lines, (Lines{"own line"}));
    ASSERT_EQ(sounds.instances.size(), 2u);
    EXPECT_EQ(sounds.instances[0].name, "kick");
    EXPECT_EQ(sounds.instances[0].line, 6u);
    // A body ends at the next header of whatever level; "deep" belongs to inner and not to kick.
    EXPECT_EQ(sounds.instances[0].lines, (Lines{"sine 1"}));
    ASSERT_EQ(sounds.instances[0].children.size(), 1u);
    EXPECT_EQ(sounds.instances[0].children[0].name, "inner");
    EXPECT_EQ(sounds.instances[0].children[0].line, 8u);
    EXPECT_EQ(sounds.instances[0].children[0].lines, (Lines{"deep"}));
    EXPECT_EQ(sounds.instances[1].name, "snare");
    // An empty body still gets a position, the line after its header.
    EXPECT_EQ(sounds.instances[1].line, 10u);
    EXPECT_TRUE(sounds.instances[1].lines.empty());
    const Block& layers = split.blocks[1];
    EXPECT_EQ(layers.name, "Layers");
    EXPECT_EQ(layers.first_subheader_line, std::nullopt);
    EXPECT_EQ(layers.lines, (Lines{"  # not a header"}));
    EXPECT_TRUE(layers.instances.empty());
}

TEST(Split, HeaderGoingBackUpSeveralLevelsAttachesToTheRightParent) {
    // "## E" closes D, C and B in one step, so it must become a sibling of B rather than a child
    // of something deeper.
    const SplitDocument split = split_ok("# A\n## B\n### C\n#### D\n## E\n### F\n# G\n");
    ASSERT_EQ(split.blocks.size(), 2u);
    const auto& instances = split.blocks[0].instances;
    ASSERT_EQ(instances.size(), 2u);
    EXPECT_EQ(instances[0].children.at(0).children.at(0).name, "D");
    EXPECT_EQ(instances[1].name, "E");
    EXPECT_EQ(instances[1].children.at(0).name, "F");
    EXPECT_EQ(split.blocks[1].name, "G");
}

TEST(Split, SubheaderWithoutHeaderFails) {
    // In turn: no header at all, a jump from level 1 to 3, plain text that does not count as a
    // parent, and a jump from level 2 to 4.
    for (const std::string_view text :
         {"## first\n", "# A\n### C\n", "text\n## sub\n", "# A\n## B\n#### D\n"}) {
        const auto split = split_document(text);
        ASSERT_FALSE(split) << text;
        EXPECT_EQ(split.error().display(), "subheader without an enclosing header");
    }
}

TEST(Split, TrimsBlankEdgesAndCountsDroppedLeadingLines) {
    const SplitDocument split = split_ok(
        "\n"        // 1: preamble, kept
        " \t\n"     // 2: preamble, kept
        "# A\n"     // 3
        "\n"        // 4
        "\u3000\n"  // 5
        "first\n"   // 6
        "\n"        // 7
        "second\n"  // 8
        "  \n"      // 9
        "## x\n"    // 10
        "\n"        // 11
        "kept\n"    // 12
        "\n"        // 13
        "### y\n"   // 14
        "\n"        // 15
        "\n");      // 16
    // Preamble lines are kept exactly, white space included.
    EXPECT_EQ(split.preamble, (Lines{"", " \t"}));
    const Block& block = split.blocks.at(0);
    // Blank lines are dropped at the edges only; the one between first and second is content.
    EXPECT_EQ(block.lines, (Lines{"first", "", "second"}));
    EXPECT_EQ(block.line, 6u);
    const Instance& x = block.instances.at(0);
    EXPECT_EQ(x.lines, (Lines{"kept"}));
    EXPECT_EQ(x.line, 12u);
    const Instance& y = x.children.at(0);
    EXPECT_TRUE(y.lines.empty());
    // Both lines of y are dropped, so its position is 15 + 2 = 17, just past the last line of the
    // text.
    EXPECT_EQ(y.line, 17u);
}

TEST(Split, CarriageReturnLineEndingsGiveTheSameBlocks) {
    const std::string_view unix_text = "pre\n# A\nline\n## b\nbody\n";
    // Besides its line endings, this text lacks the final line feed, which must not matter either.
    const std::string_view dos_text = "pre\r\n# A\r\nline\r\n## b\r\nbody";
    EXPECT_EQ(split_ok(unix_text), split_ok(dos_text));
}

TEST(Split, DeepNestingAndLongLinesSplit) {
    std::string text;
    // Deep enough to show whether splitting, copying and destroying nested instances cope with
    // long chains of children.
    constexpr std::size_t depth = 2000;
    for (std::size_t level = 1; level <= depth; ++level)
        text += std::string(level, '#') + " n\nx\n";
    text += std::string(200000, 'z') + "\n";
    const SplitDocument split = split_ok(text);
    const Instance* deepest = &split.blocks.at(0).instances.at(0);
    // Blocks are level 1 and their instances level 2, so the walk starts at level 3 and ends at
    // the last header.
    for (std::size_t level = 3; level <= depth; ++level) deepest = &deepest->children.at(0);
    // The long line follows the last header's "x" and so becomes the second line of that instance.
    EXPECT_EQ(deepest->lines.size(), 2u);
    EXPECT_EQ(deepest->lines[1].size(), 200000u);
}

}  // namespace
}  // namespace velorin
