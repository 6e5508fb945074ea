#pragma once
// Import declarations of a section document: "@import" lines in the preamble
// (read leniently) and the lines of a "# Imports" section (checked strictly).
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velorin {

struct Import {
    std::string path;                  // as written
    std::optional<std::string> alias;  // "as <alias>"
    bool refresh = false;              // carried along; reading ignores it
    bool operator==(const Import&) const = default;
};

// A bad line or block of a "# Imports" section.
struct ImportsError {
    enum class Kind { UnknownToken, MissingAlias, Repeated, Block };
    Kind kind = Kind::UnknownToken;
    std::string token;  // UnknownToken and Repeated: the word; Block: the sub-block name
    std::string line;   // the whole trimmed line (not used by Block)

    std::string display() const;
};

// One preamble line: an Import when it starts exactly with "@import " and
// names a path, else nothing. Words after the path other than "as <alias>"
// and "refresh" are ignored.
std::optional<Import> parse_import_line(std::string_view line);

// Every "@import" line of a preamble, in order.
template <typename Lines>
std::vector<Import> parse_imports(const Lines& preamble) {
    std::vector<Import> imports;
    for (const auto& line : preamble) {
        if (auto parsed = parse_import_line(std::string_view(line))) {
            imports.push_back(std::move(*parsed));
        }
    }
    return imports;
}

// One line of a "# Imports" section: nothing for a blank line, else the
// Import it declares or the error in it.
std::expected<std::optional<Import>, ImportsError> parse_section_line(std::string_view line);

}  // namespace velorin
