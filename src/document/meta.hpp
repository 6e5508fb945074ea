#pragma once
// The `# Meta` block of a section document: title, author, description, tags.
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/block.hpp"
#include "document/parse_error.hpp"
#include "document/text.hpp"

namespace velorin {

struct MetaError {
    enum class Kind {
        EmptyValue,         // "@key" with no value
        EmptyBareValue,     // bare "title" or "author" with no value
        UnknownDirective,   // "@key" other than title, author or preview
        NotADirective,      // a line without '@' that is not a title or author line
        UnknownSubsection,  // a "##" block other than Description or Tags
        BadPreview,         // "@preview" with no number of seconds from 0 on
    };
    Kind kind;
    std::string text;  // the key, the trimmed line or the sub-block name

    std::string display() const;
    bool operator==(const MetaError&) const = default;
};

struct Meta {
    std::string title;        // empty when absent
    std::string author;       // empty when absent
    std::string description;  // lines joined with line feeds; empty when absent
    std::vector<std::string> tags;
    // "@preview SECONDS": where the song list's preview of the song starts.
    std::optional<float> preview;

    bool empty() const {
        return title.empty() && author.empty() && description.empty() && tags.empty() && !preview;
    }

    // Fails with `ParseError::Section` holding a `MetaError`.
    [[nodiscard]] static std::expected<Meta, ParseError> from_block(
        std::span<const std::string> lines, std::span<const Instance> instances);

    // Writes the `# Meta` block (nothing when the meta is empty), always in the
    // bare "title ..." / "author ..." form.
    void serialize(std::string& out) const;

    bool operator==(const Meta&) const = default;
};

}  // namespace velorin
