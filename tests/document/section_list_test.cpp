/*
 * Exercises the typed section layer through the toy Note, Part and Group types: raw blocks become
 * named entries, are written back as text, and are combined across an importing and an imported
 * document. The combining tests follow the order an import uses, where colliding names are
 * qualified first and the merge then moves the entries over. The remaining tests pin how an
 * error's line number turns from entry-relative to file-relative on its way out, and how import
 * lines are read leniently in the preamble but strictly in an Imports section.
 */
#include "document/section_list.hpp"

#include <gtest/gtest.h>

#include "document/imports_section.hpp"
#include "toy_sections.hpp"

namespace velorin {
namespace {

using toy::Note;
using toy::ToyDocument;

toy::Sections sections_of(std::string_view text) {
    auto document = ToyDocument::parse_with(text);
    // The streamed message is evaluated only when the check fails, so error() is not called on a
    // parsed document. A failure is recorded here and empty sections are returned, so callers must
    // not index entries without expecting that.
    EXPECT_TRUE(document) << document.error().display();
    return document ? document->sections : toy::Sections{};
}

TEST(SectionList, FromBlocksShiftsEntryLinesAndStopsAtTheFirstError) {
    // The last number of each instance is the file line of its first content line. "bad" is the
    // second line of b, which starts at 20, so the error must come out as 20 + 2 - 1 = 21.
    // Reaching c would have reported 30 instead.
    const std::vector<Instance> instances = {
        {"a", {"fine"}, {}, 10},
        {"b", {"fine", "bad"}, {}, 20},
        {"c", {"bad"}, {}, 30},
    };
    const auto list = SectionList<Note>::from_blocks(instances);
    ASSERT_FALSE(list);
    EXPECT_EQ(list.error().display(), "line 21: bad note line");
    EXPECT_EQ(list.error().line(), 21u);
    // The span leaves out the failing instances. Entries built this way have no origin until
    // set_origin gives them one.
    const auto good = SectionList<Note>::from_blocks(std::span(instances).first(1), "Notes");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->title, "Notes");
    EXPECT_EQ(good->entries.at(0).name, "a");
    EXPECT_EQ(good->entries.at(0).origin, std::nullopt);
}

TEST(SectionList, SerializesNothingWhenEmptyAndBodiesDirectlyBelowHeaders) {
    SectionList<Note> list("Notes");
    std::string out;
    list.serialize(out);
    EXPECT_EQ(out, "");
    list.entries.push_back({"a", Note{{"x", "y"}}, std::nullopt});
    list.entries.push_back({"b", Note{}, std::nullopt});
    list.serialize(out);
    // The blank line goes between blocks, not between a header and its body, and an empty output
    // gets no leading blank line.
    EXPECT_EQ(out, "# Notes\n\n## a\nx\ny\n\n## b\n");
    list.lines = {"top"};
    // With text already in the output, a separating blank line appears before the title. The
    // section's own lines stand between the title and the first entry.
    out = "pre\n";
    list.serialize(out);
    EXPECT_EQ(out, "pre\n\n# Notes\n\ntop\n\n## a\nx\ny\n\n## b\n");
}

TEST(SectionList, SetOriginKeepsExistingOrigins) {
    toy::Sections sections = sections_of("# Notes\n## a\n## b\n");
    // Marks b as already coming from another file, so that set_origin has one entry to fill and
    // one to leave alone.
    sections.notes.entries[1].origin = "first.track";
    sections.set_origin("second.track");
    EXPECT_EQ(sections.notes.entries[0].origin, "second.track");
    EXPECT_EQ(sections.notes.entries[1].origin, "first.track");
}

TEST(SectionList, MergeKeepsTheImportersEntriesAndAppendsTheRest) {
    toy::Sections importer = sections_of("# Notes\nown\n## kick\nmine\n## lead\n");
    toy::Sections imported =
        sections_of("# Notes\ntheirs\n## kick\nbank\n## snare\n## snare\nsecond\n# Groups\n## g\n");
    importer.merge_first_wins(std::move(imported));
    // Own lines are not matched up by content: both sides are kept, the importer's first.
    EXPECT_EQ(importer.notes.lines, (Lines{"own", "theirs"}));
    // The imported kick is dropped because the name is taken, which leaves kick, lead, snare and
    // snare.
    ASSERT_EQ(importer.notes.entries.size(), 4u);
    EXPECT_EQ(importer.notes.get("kick")->lines, (Lines{"mine"}));
    EXPECT_EQ(importer.notes.entries[2].name, "snare");
    // The imported document's own duplicates are kept as it had them.
    EXPECT_EQ(importer.notes.entries[3].value.lines, (Lines{"second"}));
    // The importer had no groups, so g moves over whole.
    EXPECT_EQ(importer.groups.entries.size(), 1u);
}

TEST(SectionList, QualifyingRenamesCollisionsAndTheirReferences) {
    const toy::Sections importer = sections_of("# Notes\n## kick\n");
    toy::Sections imported =
        sections_of("# Notes\n## kick\nbank kick\n## beat\nuse kick\nuse hat\n## hat\n");
    // Only names present on both sides enter the map. beat and hat exist in the imported document
    // alone and keep their names.
    EXPECT_EQ(importer.notes.collisions(imported.notes, "Drums"),
              (RenameMap{{"kick", "Drums::kick"}}));
    importer.qualify_collisions(imported, "Drums");
    EXPECT_EQ(imported.notes.entries[0].name, "Drums::kick");
    // The reference must follow the renamed entry, otherwise beat would play the importer's kick
    // after the merge. "use hat" has no entry in the map and stays as written.
    EXPECT_EQ(imported.notes.get("beat")->lines, (Lines{"use Drums::kick", "use hat"}));
    EXPECT_EQ(imported.notes.entries[2].name, "hat");

    toy::Sections merged = importer;
    merged.merge_first_wins(std::move(imported));
    // After qualifying, no name collides, so nothing is dropped: one entry from the importer plus
    // three imported.
    ASSERT_EQ(merged.notes.entries.size(), 4u);
    EXPECT_NE(merged.notes.get("Drums::kick"), nullptr);
}

TEST(SectionList, NestedEntriesTakeTheirNameAndFileLines) {
    const Instance nested{"part", {"ok", "bad"}, {}, 40};
    const auto part = parse_nested<toy::Part>(Instance{"part", {"ok"}, {}, 40});
    ASSERT_TRUE(part);
    // Part::parse returns an empty name, so this value can only come from parse_nested.
    EXPECT_EQ(part->name, "part");
    const auto failed = parse_nested<toy::Part>(nested);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().display(), "line 41: bad note line");
    // Already at a file line: the entry around it does not move it again.
    EXPECT_EQ(shifted(failed.error(), 100).display(), "line 41: bad note line");
}

TEST(ParseError, DisplaysAndShifts) {
    const ParseError relative = ParseError::section_at(3, ErrorText{"oops"});
    EXPECT_EQ(relative.display(), "line 3: oops");
    // Both numbers count from one, so the sum is one too high: 3 + 10 - 1 = 12.
    EXPECT_EQ(shifted(relative, 10).display(), "line 12: oops");
    // Errors without a line of their own pass through a shift unchanged.
    EXPECT_EQ(shifted(ParseError::section(ErrorText{"whole"}), 10).display(), "whole");
    EXPECT_EQ(shifted(ParseError::subheader_without_header(), 10).display(),
              "subheader without an enclosing header");
    const ParseError imported =
        ParseError::import("a.track", ParseError::import("std:drums", relative));
    EXPECT_EQ(imported.display(), "in import a.track: in import std:drums: line 3: oops");
    // The line inside an import error belongs to the imported file, so moving it by a position in
    // the importing file would point to the wrong place.
    EXPECT_EQ(shifted(imported, 10).display(), imported.display());
    // An entry parser's own error travels inside and can be recovered.
    struct EntryError {
        int line;
        std::string display() const { return "line " + std::to_string(line) + ": entry"; }
    };
    const ParseError wrapped = shifted(ParseError::section_at(2, EntryError{2}), 5);
    // The shift moves the outer line, 2 + 5 - 1 = 6, and leaves the wrapped error's own number at
    // 2.
    EXPECT_EQ(wrapped.display(), "line 6: line 2: entry");
    ASSERT_NE(wrapped.inner(), nullptr);
    ASSERT_NE(wrapped.inner()->get_if<EntryError>(), nullptr);
    EXPECT_EQ(wrapped.inner()->get_if<EntryError>()->line, 2);
    EXPECT_EQ(wrapped.inner()->get_if<ErrorText>(), nullptr);
}

TEST(Imports, PreambleLinesAreReadLeniently) {
    const Lines preamble = {
        "@import std:drums",
        " @import indented.track",
        "@import bank.track as Bank refresh extra",
        "@import late.track as",
        "@import  ",
        "@importx.track",
        "@import a as One as Two",
    };
    // The indented line, the one without a target and "@importx.track" yield nothing. Unknown
    // words such as "extra" are passed over, a trailing "as" leaves the alias unset, and the last
    // of several aliases wins.
    EXPECT_EQ(parse_imports(preamble), (std::vector<Import>{
                                           {"std:drums", std::nullopt, false},
                                           {"bank.track", "Bank", true},
                                           {"late.track", std::nullopt, false},
                                           {"a", "Two", false},
                                       }));
}

TEST(Imports, SectionLinesAreReadStrictly) {
    const auto blank = parse_section_line("  \t");
    ASSERT_TRUE(blank);
    // A blank line is a success that holds no import, which differs from an error.
    EXPECT_EQ(*blank, std::nullopt);
    const auto line = parse_section_line(" x.track  refresh as X ");
    // Both layers are checked: the outer one for an error, the inner one for a blank line. The
    // options may come in either order.
    ASSERT_TRUE(line && *line);
    EXPECT_EQ(**line, (Import{"x.track", "X", true}));
    // The preamble reader accepts the same trailing "as" and ignores it.
    const auto missing = parse_section_line("x.track as");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, ImportsError::Kind::MissingAlias);
}

TEST(Imports, AllImportsOfADocumentInOrder) {
    auto document = ToyDocument::parse_with(
        "@import first\n# Imports\nsecond as S\n# Imports\nthird refresh\n");
    ASSERT_TRUE(document);
    // Imports is not one of the toy lists, so its blocks are looked up among the unknown ones.
    // Preamble imports come first, then those of each Imports block in file order.
    EXPECT_EQ(imports_of(document->preamble, document->unknown), (std::vector<Import>{
                                                                     {"first", std::nullopt, false},
                                                                     {"second", "S", false},
                                                                     {"third", std::nullopt, true},
                                                                 }));
}

TEST(Imports, SubBlockWithoutKnownLineIsAPlainSectionError) {
    // The block has a sub-block but no recorded line for it, so the error falls back to the kind
    // that carries no line.
    Block block{std::nullopt, "Imports", {}, {Instance{"x", {}, {}, 3}}, 2};
    const auto checked = check_imports_section(block);
    ASSERT_FALSE(checked);
    EXPECT_NE(checked.error().get_if<ParseError::Section>(), nullptr);
}

}  // namespace
}  // namespace velorin
