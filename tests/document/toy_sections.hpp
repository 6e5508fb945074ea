#pragma once
// A small typed section set for exercising the document layer: "Notes"
// entries keep their lines ("use NAME" refers to another entry; a line
// "bad" fails at its own line), "Groups" entries keep their children.
#include <expected>
#include <string>
#include <tuple>
#include <vector>

#include "document/document.hpp"
#include "document/section_list.hpp"
#include "document/section_set.hpp"

namespace velorin::toy {

// Read and written through a codec, as the track entries are.
struct Note {
    Lines lines;
    bool operator==(const Note&) const = default;
};

}  // namespace velorin::toy

namespace velorin {

template <>
struct SectionCodec<toy::Note> {
    static std::expected<toy::Note, ParseError> parse(const Lines& lines) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] == "bad")
                return std::unexpected(ParseError::section_at(i + 1, ErrorText{"bad note line"}));
        }
        return toy::Note{lines};
    }
    static void serialize(std::string& out, const toy::Note& note) { write_lines(out, note.lines); }
    static void rename_references(toy::Note& note, const RenameMap& map) {
        for (std::string& line : note.lines) {
            if (!line.starts_with("use ")) continue;
            std::string name = line.substr(4);
            if (rename(name, map)) line = "use " + name;
        }
    }
};

}  // namespace velorin

namespace velorin::toy {

// Parts and groups are their own format: the codec forwards to their members.
struct Part {
    std::string name;
    Lines lines;
    static std::expected<Part, ParseError> parse(const Lines& lines, const std::vector<Instance>&) {
        auto note = SectionCodec<Note>::parse(lines);
        if (!note) return std::unexpected(std::move(note.error()));
        return Part{{}, lines};
    }
    void serialize(std::string& out) const { write_lines(out, lines); }
    void rename_references(const RenameMap&) {}
    bool operator==(const Part&) const = default;
};

struct Group {
    std::vector<Part> parts;
    static std::expected<Group, ParseError> parse(const Lines& lines,
                                                  const std::vector<Instance>& children) {
        if (!lines.empty())
            return std::unexpected(ParseError::section(ErrorText{"a group holds only parts"}));
        Group group;
        for (const Instance& child : children) {
            auto part = parse_nested<Part>(child);
            // parse_nested already gives file lines, so the error is passed on without another
            // shift.
            if (!part) return std::unexpected(std::move(part.error()));
            group.parts.push_back(std::move(*part));
        }
        return group;
    }
    void serialize(std::string& out) const {
        for (const Part& part : parts) {
            separate(out);
            // Groups are level 2 entries, so their parts need level 3 headers to be read back as
            // children.
            out += "### " + part.name + "\n";
            part.serialize(out);
        }
    }
    void rename_references(const RenameMap&) {}
    bool operator==(const Group&) const = default;
};

struct Sections : SectionSet<Sections> {
    SectionList<Note> notes{"Notes"};
    SectionList<Group> groups{"Groups"};
    // std::tie holds references, so changes made through this overload reach the members
    // themselves.
    auto lists() { return std::tie(notes, groups); }
    auto lists() const { return std::tie(notes, groups); }
    bool operator==(const Sections&) const = default;
};

using ToyDocument = Document<Sections>;

}  // namespace velorin::toy
