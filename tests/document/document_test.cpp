/*
 * Exercises reading and writing of whole documents through a small typed section set. Parsing
 * splits the text into a preamble, a meta block, typed sections and a list of unknown ones, and
 * stops at the first error; serialize puts these back in a fixed order with normalised blank
 * lines. The tests cover each direction by itself and then chain them, since text already in
 * written form must come back unchanged and other text must settle after one pass.
 */
#include "document/document.hpp"

#include <gtest/gtest.h>

#include <string>

#include "toy_sections.hpp"

namespace velorin {
namespace {

using toy::ToyDocument;

// A parse error is recorded and replaced by an empty document, so the calling test continues and
// can report further mismatches.
ToyDocument parse_ok(std::string_view text) {
    auto document = ToyDocument::parse_with(text);
    EXPECT_TRUE(document) << document.error().display();
    return document ? std::move(*document) : ToyDocument{};
}

TEST(Document, EmptyTextGivesEmptyDocumentAndEmptyOutput) {
    const ToyDocument document = parse_ok("");
    EXPECT_TRUE(document.preamble.empty());
    EXPECT_TRUE(document.meta.empty());
    EXPECT_TRUE(document.sections.notes.empty());
    EXPECT_TRUE(document.unknown.empty());
    EXPECT_EQ(document.serialize(), "");
}

// Repeated blocks are treated by kind: Notes blocks are joined, their lines and entries appended
// in file order, while a later Meta block replaces the earlier one.
TEST(Document, HandsBlocksToTheirReaders) {
    const ToyDocument document = parse_ok(
        "@import std:drums\n"
        "# Meta\n"
        "@title Old\n"
        "# Notes\n"
        "intro line\n"
        "## a\n"
        "one\n"
        "# notes\n"  // titles are case-sensitive
        "## lower\n"
        "# Notes\n"
        "more\n"
        "## b\n"
        "## a\n"
        "second a\n"
        "# Imports\n"
        "std:chiptune as Chip\n"
        "# Meta\n"
        "title New\n");
    EXPECT_EQ(document.preamble, (Lines{"@import std:drums"}));
    EXPECT_EQ(document.meta.title, "New");  // the last meta block wins whole
    EXPECT_EQ(document.sections.notes.lines, (Lines{"intro line", "more"}));
    // The size is asserted first because the next line indexes into the entries.
    ASSERT_EQ(document.sections.notes.entries.size(), 3u);
    EXPECT_EQ(document.sections.notes.entries[1].name, "b");
    // Duplicate names are kept; a look-up finds the first.
    ASSERT_NE(document.sections.notes.get("a"), nullptr);
    EXPECT_EQ(document.sections.notes.get("a")->lines, (Lines{"one"}));
    EXPECT_EQ(document.sections.notes.get("missing"), nullptr);
    // Unknown sections keep their file order. Imports is stored among them, although its lines are
    // checked during parsing and it has its own place on writing.
    ASSERT_EQ(document.unknown.size(), 2u);
    EXPECT_EQ(document.unknown[0].name, "notes");
    EXPECT_EQ(document.unknown[1].name, "Imports");
    EXPECT_EQ(document.unknown[1].lines, (Lines{"std:chiptune as Chip"}));
}

TEST(Document, ReportsTheFirstErrorWithItsLine) {
    struct Case {
        std::string_view text;
        std::string_view error;
    };
    const Case cases[] = {
        {"## lonely\n", "subheader without an enclosing header"},
        {"# A\n### C\n", "subheader without an enclosing header"},
        // Entry errors are shifted to the absolute line of the file.
        {"# Notes\n## a\nbad\n", "line 3: bad note line"},
        {"# Notes\n## a\n\n\n  \nok\nbad\n", "line 7: bad note line"},
        {"# Notes\n## a\n\nbad\n## b\nbad\n", "line 4: bad note line"},
        {"# Notes\r\n## a\r\nok\r\nbad\r\n", "line 4: bad note line"},
        // Nested entries shift their own lines.
        {"# Groups\n## g\n### p\n\nbad\n", "line 5: bad note line"},
        // A whole-entry error carries no line.
        {"# Groups\n## g\nstray\n", "a group holds only parts"},
        // Meta errors carry no line.
        {"# Meta\n@title\n", "meta '@title' needs a value"},
        {"# Meta\n  title  \n", "meta 'title' needs a value"},
        {"# Meta\nauthor\n", "meta 'author' needs a value"},
        {"# Meta\n@", "meta '@' needs a value"},
        {"# Meta\n@year 2024\n", "unknown meta directive '@year'"},
        {"# Meta\n@ x\n", "unknown meta directive '@'"},
        {"# Meta\n@preview soon\n", "meta '@preview' needs a number of seconds, got 'soon'"},
        {"# Meta\n@preview -3\n", "meta '@preview' needs a number of seconds, got '-3'"},
        {"# Meta\n@preview 1e3\n", "meta '@preview' needs a number of seconds, got '1e3'"},
        {"# Meta\npreview 40\n", "expected a '@directive value' line, got 'preview 40'"},
        {"# Meta\n  year  2024  \n", "expected a '@directive value' line, got 'year  2024'"},
        {"# Meta\n## Credits\n", "unknown meta subsection '## Credits'"},
        {"# Meta\ntitle ok\n## Tags\na\n## tags\n", "unknown meta subsection '## tags'"},
        // Imports blocks are checked line by line.
        {"# Imports\n\nstd:drums\nstd:chiptune as\n",
         "line 4: 'as' needs an alias after it in import line 'std:chiptune as'"},
        {"# Imports\n  a.track  sideways  \n",
         "line 2: unknown token 'sideways' in import line 'a.track  sideways'"},
        {"# Imports\na as X as Y\n", "line 2: 'as' given twice in import line 'a as X as Y'"},
        {"# Imports\na refresh refresh\n",
         "line 2: 'refresh' given twice in import line 'a refresh refresh'"},
        {"# Imports\na\n\n## extra\n",
         "line 4: '# Imports' takes no '## extra' block, only 'path [as Alias] [refresh]' lines"},
        // The first error in file order wins.
        {"# Notes\n## a\nbad\n# Meta\n@x y\n", "line 3: bad note line"},
        {"# Meta\n@x y\n# Notes\n## a\nbad\n", "unknown meta directive '@x'"},
    };
    for (const Case& c : cases) {
        const auto document = ToyDocument::parse_with(c.text);
        ASSERT_FALSE(document) << c.text;
        // Messages quote the line with its outer blanks removed and its inner ones kept, as in
        // 'year  2024'.
        EXPECT_EQ(document.error().display(), c.error) << c.text;
    }
}

// Callers can inspect the cause by type instead of by message: the outer error is a Section whose
// inner error holds the MetaError.
TEST(Document, MetaErrorsArriveAsSectionErrorsHoldingTheMetaError) {
    const auto document = ToyDocument::parse_with("# Meta\n## Credits\n");
    ASSERT_FALSE(document);
    const auto* section = document.error().get_if<ParseError::Section>();
    // get_if gives null when the error holds another type, so both pointers are asserted before
    // they are followed.
    ASSERT_NE(section, nullptr);
    const auto* meta = section->inner.get_if<MetaError>();
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->kind, MetaError::Kind::UnknownSubsection);
    // The stored text is the bare title; the "## " seen in the displayed message is added when it
    // is formatted.
    EXPECT_EQ(meta->text, "Credits");
}

// Bare and @ forms set the same field, and the later line wins. The description keeps its inner
// blank line and indentation but stops at the deeper header, whose lines are ignored. A second
// Tags block replaces the list instead of extending it.
TEST(Meta, ReadsBareAndDirectiveFormsAndSubBlocks) {
    const ToyDocument document = parse_ok(
        "# Meta\n"
        "\n"
        "title Piano Mode Instruments\n"
        "@author  Someone Else \n"
        "@title Japanese Sounds\n"
        "## Description\n"
        "First line\n"
        "\n"
        "  indented third\n"
        "### ignored deeper block\n"
        "not read\n"
        "## Tags\n"
        "  one \n"
        "\n"
        "two words\n"
        "## Tags\n"
        "replaced\n");
    EXPECT_EQ(document.meta.title, "Japanese Sounds");
    EXPECT_EQ(document.meta.author, "Someone Else");
    EXPECT_EQ(document.meta.description, "First line\n\n  indented third");
    EXPECT_EQ(document.meta.tags, (std::vector<std::string>{"replaced"}));
}

// Preview is written with its @ while the title is written bare, because the reader refuses a bare
// "preview 40" line; writing it bare would produce text that cannot be read back.
TEST(Meta, APreviewSecondReadsAndWritesBack) {
    const ToyDocument document = parse_ok("# Meta\n@preview 42.5\n");
    // 42.5 has an exact float representation, so plain equality is enough.
    EXPECT_EQ(document.meta.preview, 42.5f);
    std::string out;
    document.meta.serialize(out);
    EXPECT_EQ(out, "# Meta\n\n@preview 42.5\n");
    Meta titled{.title = "Air", .preview = 7.0f};
    std::string with_title;
    titled.serialize(with_title);
    EXPECT_EQ(with_title, "# Meta\n\ntitle Air\n@preview 7\n");
}

// One newline is added unless the text is empty or already ends in two. Text without a final
// newline, such as "x", therefore only gets its line ended, and a blank line appears only if the
// writer had ended the line before.
TEST(Writing, SeparationRule) {
    struct Case {
        std::string before;
        std::string after;
    };
    const Case cases[] = {
        {"", ""},         {"x", "x\n"},       {"\n", "\n\n"},
        {"a\n", "a\n\n"}, {"a\n\n", "a\n\n"}, {"a\n\n\n", "a\n\n\n"},
    };
    // The case is taken by copy because separate changes the string in place.
    for (Case c : cases) {
        separate(c.before);
        EXPECT_EQ(c.before, c.after);
    }
}

TEST(Writing, MetaWithOnlyTags) {
    ToyDocument document;
    document.meta.tags = {"piano", "calm"};
    EXPECT_EQ(document.serialize(), "# Meta\n\n## Tags\n\npiano\ncalm\n");
}

// The tag is written with one blank in front so that its hash does not open a header, and reading
// trims that blank again. Without it the round trip at the end would not give the same document.
TEST(Writing, TagStartingWithHashStaysATag) {
    const ToyDocument document = parse_ok("# Meta\n## Tags\n  #calm\n# Other\n");
    EXPECT_EQ(document.meta.tags, (std::vector<std::string>{"#calm"}));
    const std::string written = document.serialize();
    EXPECT_EQ(written, "# Meta\n\n## Tags\n\n #calm\n\n# Other\n");
    EXPECT_EQ(parse_ok(written), document);
}

// Input in the @ form comes out bare, so the written text differs from what was read although the
// meta values are the same.
TEST(Writing, FullMetaUsesTheBareForm) {
    const ToyDocument document = parse_ok(
        "# Meta\n@title T\n@author A\n## Description\nline one\n\nline three\n## Tags\nx\n");
    EXPECT_EQ(document.serialize(),
              "# Meta\n\ntitle T\nauthor A\n\n## Description\n\nline one\n\nline three\n\n## "
              "Tags\n\nx\n");
}

// Blank lines next to a header are set by the writer, not copied: the one after "## first"
// disappears and one is put before "## empty". The blank line between a and b is content and
// stays.
TEST(Writing, UnknownSectionIsKeptWithNormalisedBlankLines) {
    const ToyDocument document = parse_ok(
        "# Custom\n"
        "top\n"
        "## first\n"
        "\n"
        "a\n"
        "\n"
        "b\n"
        "\n"
        "### deeper\n"
        "c\n"
        "## empty\n");
    EXPECT_EQ(document.serialize(),
              "# Custom\n"
              "\n"
              "top\n"
              "\n"
              "## first\n"
              "a\n"
              "\n"
              "b\n"
              "\n"
              "### deeper\n"
              "c\n"
              "\n"
              "## empty\n");
}

// The input order is scrambled so that nothing lands in place by luck. Typed sections follow the
// order of the set's lists(), Notes before Groups, and Imports is lifted out of the unknown
// sections to stand ahead of them.
TEST(Writing, OrdersPreambleMetaImportsTypedThenUnknown) {
    const ToyDocument document = parse_ok(
        "@import a.track\n"
        "# Extra\n"
        "kept\n"
        "# Notes\n"
        "## n\n"
        "use x\n"
        "# Imports\n"
        "b.track as B\n"
        "# Meta\n"
        "title Song\n"
        "# Groups\n"
        "## g\n"
        "### p\n"
        "part line\n");
    EXPECT_EQ(document.serialize(),
              "@import a.track\n"
              "\n"
              "# Meta\n"
              "\n"
              "title Song\n"
              "\n"
              "# Imports\n"
              "\n"
              "b.track as B\n"
              "\n"
              "# Notes\n"
              "\n"
              "## n\n"
              "use x\n"
              "\n"
              "# Groups\n"
              "\n"
              "## g\n"
              "\n"
              "### p\n"
              "part line\n"
              "\n"
              "# Extra\n"
              "\n"
              "kept\n");
}

// The preamble already leaves the output ending in two newlines, so the separation rule adds
// nothing before "# Notes".
TEST(Writing, PreambleEndingInBlankLineGetsNoSecondBlank) {
    const ToyDocument document = parse_ok("@import a\n\n# Notes\n## n\n");
    EXPECT_EQ(document.serialize(), "@import a\n\n# Notes\n\n## n\n");
}

// A document in written form reads back to the same document and writes
// the same text again.
TEST(Writing, WrittenFormRoundTripsExactly) {
    // These must already be in the writer's exact form, since the output is compared with the text
    // itself. They include headers with empty names, a preamble of blank lines only, and a
    // description with two blank lines in a row.
    const std::string_view texts[] = {
        "",
        "just a preamble\n",
        "\n\n",
        "@import std:drums as D\n\n# Meta\n\ntitle T\n\n## Tags\n\na\n",
        "# Imports\n\nstd:drums\n\n# Notes\n\nhead\n\n## a\nuse b\n  indented\n\n## b\n\n# "
        "Extra\n\n## x\n\n### y\nz\n",
        "# Groups\n\n## g\n\n### p\n1\n\n### q\n2\n",
        "# \n\n## \n\n### \n",
        "# Meta\n\n## Description\n\nA\n\n\nB\n",
    };
    for (const std::string_view text : texts) {
        const ToyDocument first = parse_ok(text);
        EXPECT_EQ(first.serialize(), text);
        // Equal text alone would not show that the document survives, so the reread document is
        // compared as well.
        EXPECT_EQ(parse_ok(first.serialize()), first) << text;
    }
}

// Any document settles after one pass: the second reading equals the first
// written one, and writing it again changes nothing.
TEST(Writing, WritingIsStableAfterOnePass) {
    // None of these has to match its own first output. They mix carriage returns, wide and
    // non-breaking blanks, repeated sections and deeper headers, where a second pass could easily
    // trim or move something more.
    const std::string_view texts[] = {
        "pre\r\n# X\r\n\r\nline\r\n",
        "# Notes\nhead\n\n\n## a\nuse b\n  indented\n\n## b\n# Extra\n## x\n### y\nz\n#### w\n",
        "# Meta\ntitle \u3000wide\u3000\n## Tags\n\u00a0tag\n# Meta\n@author me\n",
        "# Extra\nx\n# Imports\na\n# Notes\nn\n# Notes\nm\n",
        "# Meta\n## Description\n### dropped\nx\n## Tags\n",
        // Reading drops one leading byte order mark: text that starts with
        // another one after it, or after trimmed blank lines, keeps it.
        "\xEF\xBB\xBF\xEF\xBB\xBFjunk\n\n\n  # ii",
        "\n\xEF\xBB\xBFpre\n# Notes\nn\n",
        // A line that ends in a carriage return of its own keeps it.
        "# Notes\n\ntop\n## x\nfail\r\r\n",
        "# Meta\n## Description\nx\r\r\ny\r",
        "# Extra\nraw\r\r\n## sub\nlast\r",
    };
    for (const std::string_view text : texts) {
        const std::string once = parse_ok(text).serialize();
        const ToyDocument reread = parse_ok(once);
        const std::string twice = reread.serialize();
        EXPECT_EQ(twice, once) << text;
        // The comparison starts from the reread document, not the first one, because the first
        // write may reorder sections: in the fourth text Extra precedes Imports, and writing turns
        // them round.
        EXPECT_EQ(parse_ok(twice), reread) << text;
    }
}

TEST(Writing, UnknownSectionsAfterTypedOnesSettleAfterOnePass) {
    // The Imports block moves before the typed sections on writing; from then
    // on the text does not change.
    const ToyDocument first = parse_ok("# Extra\nx\n# Imports\na\n");
    // Both sections are in the unknown list here, so the swap comes from the special place of
    // Imports alone, not from any typed section.
    const std::string once = first.serialize();
    EXPECT_EQ(once, "# Imports\n\na\n\n# Extra\n\nx\n");
    EXPECT_EQ(parse_ok(once).serialize(), once);
}

}  // namespace
}  // namespace velorin
