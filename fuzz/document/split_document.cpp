// Feeds arbitrary bytes to the section document reader with a small typed
// section set. Reading must end in a document or one error; a document must
// write out to a text that reads again, and (for texts without carriage
// returns, which the line model drops before line feeds) writing must be
// stable after that one pass; with carriage returns it must settle.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <tuple>

#include "document/document.hpp"

namespace {

using velorin::Instance;
using velorin::Lines;
using velorin::ParseError;

// Keeps its lines; the line "fail" is an error at that line.
struct Entry {
    Lines lines;
    static std::expected<Entry, ParseError> parse(const Lines& lines) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] == "fail")
                return std::unexpected(ParseError::section_at(i + 1, velorin::ErrorText{"fail"}));
        }
        return Entry{lines};
    }
    void serialize(std::string& out) const { velorin::write_lines(out, lines); }
    void rename_references(const velorin::RenameMap&) {}
    bool operator==(const Entry&) const = default;
};

// Keeps its sub-blocks as nested entries and writes them back.
struct Tree {
    Lines lines;
    std::vector<Instance> children;
    static std::expected<Tree, ParseError> parse(const Lines& lines,
                                                 const std::vector<Instance>& children) {
        for (const Instance& child : children) {
            auto nested = velorin::parse_nested<Entry>(child);
            if (!nested) return std::unexpected(std::move(nested.error()));
        }
        return Tree{lines, children};
    }
    void serialize(std::string& out) const {
        velorin::write_lines(out, lines);
        for (const Instance& child : children) velorin::serialize_instance(out, child, 1);
    }
    void rename_references(const velorin::RenameMap&) {}
    bool operator==(const Tree& other) const {
        return lines == other.lines && velorin::same_content(children, other.children);
    }
};

struct Sections : velorin::SectionSet<Sections> {
    velorin::SectionList<Entry> entries{"Entries"};
    velorin::SectionList<Tree> trees{"Trees"};
    auto lists() { return std::tie(entries, trees); }
    auto lists() const { return std::tie(entries, trees); }
    bool operator==(const Sections&) const = default;
};

using FuzzDocument = velorin::Document<Sections>;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto split = velorin::split_document(text);
    auto document = FuzzDocument::parse_with(text);
    if (!split && document) std::abort();
    if (!document) {
        if (document.error().display().empty()) std::abort();
        return 0;
    }
    const std::string once = document->serialize();
    auto reread = FuzzDocument::parse_with(once);
    if (!reread) std::abort();
    if (text.find('\r') != std::string_view::npos) {
        // Each pass drops at most one carriage return from a line's end, so
        // the text settles within one pass per carriage return.
        std::string current = once;
        std::size_t passes =
            static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r')) + 1;
        while (true) {
            auto doc = FuzzDocument::parse_with(current);
            if (!doc) std::abort();
            std::string next = doc->serialize();
            if (next == current) return 0;
            if (passes-- == 0) std::abort();
            current = std::move(next);
        }
    }
    if (reread->serialize() != once) std::abort();
    auto again = FuzzDocument::parse_with(once);
    if (!again || !(*again == *reread)) std::abort();
    // Merging a qualified copy of a document into itself keeps every entry
    // and adds every copy (names holding "::" could collide with the aliases).
    for (const auto& entry : document->sections.entries.entries) {
        if (entry.name.find("::") != std::string::npos) return 0;
    }
    Sections merged = document->sections;
    Sections copy = document->sections;
    merged.qualify_collisions(copy, "Alias");
    merged.merge_first_wins(std::move(copy));
    if (merged.entries.entries.size() != 2 * document->sections.entries.entries.size())
        std::abort();
    return 0;
}
