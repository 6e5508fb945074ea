#pragma once
// Import declarations of a section document: "@import" lines in the
// preamble and the lines of "# Imports" blocks. Resolving and merging the
// imported documents is the loader's work; this is the syntax.
#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/block.hpp"
#include "document/parse_error.hpp"
#include "document/unknown_section.hpp"

namespace velorin {

struct Import {
    std::string path;  // as written
    std::optional<std::string> alias;
    bool refresh = false;

    bool operator==(const Import&) const = default;
};

struct ImportsError {
    enum class Kind { UnknownToken, MissingAlias, Repeated, Block };
    Kind kind;
    std::string token;  // the word (UnknownToken, Repeated) or the sub-block name (Block)
    std::string line;   // the whole trimmed line

    std::string display() const;
    bool operator==(const ImportsError&) const = default;
};

// Every "@import path [as Alias] [refresh]" line of the preamble, read
// leniently: the line must start with exactly "@import ", unknown words are
// ignored, a line without a path declares nothing.
std::vector<Import> parse_imports(std::span<const std::string> preamble);

// One line of a "# Imports" block, read strictly: nothing for a blank line.
[[nodiscard]] std::expected<std::optional<Import>, ImportsError> parse_section_line(
    std::string_view line);

// Validates the lines of a "# Imports" block whose first line is
// `first_line`; a bad line fails as `SectionAt` with its absolute line.
[[nodiscard]] std::expected<std::vector<Import>, ParseError> parse_imports_section(
    std::span<const std::string> lines, std::size_t first_line);

// Validates a whole "# Imports" block: its lines, and no sub-blocks.
[[nodiscard]] std::expected<std::vector<Import>, ParseError> check_imports_section(
    const Block& block);

// All imports of a document: the "@import" lines in order, then the lines of
// every section titled "Imports" (lines that do not parse are skipped).
std::vector<Import> imports_of(std::span<const std::string> preamble,
                               std::span<const UnknownSection> unknown);

}  // namespace velorin
