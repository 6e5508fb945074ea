/*
 * Reads import declarations in two ways: forgiving for "@import" lines of the preamble, strict for
 * the lines of a "# Imports" block. While a document is parsed, check_imports_section runs the
 * strict reader over the block, adds file positions to its errors and refuses sub-blocks. Later
 * imports_of reads the same lines again from the kept unknown sections and appends them to the
 * preamble's imports, which sets the order they are loaded in.
 */
#include "document/imports_section.hpp"

#include "document/text.hpp"

namespace velorin {

std::string ImportsError::display() const {
    switch (kind) {
        case Kind::UnknownToken:
            return "unknown token '" + token + "' in import line '" + line + "'";
        case Kind::MissingAlias:
            return "'as' needs an alias after it in import line '" + line + "'";
        case Kind::Repeated:
            return "'" + token + "' given twice in import line '" + line + "'";
        case Kind::Block:
            return "'# Imports' takes no '## " + token +
                   "' block, only 'path [as Alias] [refresh]' lines";
    }
    return {};
}

std::vector<Import> parse_imports(std::span<const std::string> preamble) {
    std::vector<Import> imports;
    for (const std::string& line : preamble) {
        // The marker must start the line and end in a space; its 8 characters are what substr
        // drops below.
        if (!line.starts_with("@import ")) continue;
        const std::vector<std::string_view> words = split_words(std::string_view(line).substr(8));
        if (words.empty()) continue;
        Import import{std::string(words[0]), std::nullopt, false};
        for (std::size_t i = 1; i < words.size(); ++i) {
            if (words[i] == "as") {
                // A trailing "as" with no word after it is ignored, and a second alias replaces
                // the first. The word after "as" is used up here, so "as refresh" names an alias
                // and sets no flag.
                if (i + 1 < words.size()) {
                    import.alias = std::string(words[i + 1]);
                    ++i;
                }
            } else if (words[i] == "refresh") {
                import.refresh = true;
            }
        }
        imports.push_back(std::move(import));
    }
    return imports;
}

[[nodiscard]] std::expected<std::optional<Import>, ImportsError> parse_section_line(
    std::string_view raw) {
    const std::string_view line = trim(raw);
    if (line.empty()) return std::nullopt;
    const std::vector<std::string_view> words = split_words(line);
    const auto fail = [&](ImportsError::Kind kind, std::string_view token) {
        return std::unexpected(ImportsError{kind, std::string(token), std::string(line)});
    };
    // The first word is the path whatever it says: "as as X" imports "as" under the alias X.
    Import import{std::string(words[0]), std::nullopt, false};
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (words[i] == "as") {
            // Repetition is tested before the missing alias, so "p as A as" is reported as
            // Repeated.
            if (import.alias) return fail(ImportsError::Kind::Repeated, "as");
            if (i + 1 >= words.size()) return fail(ImportsError::Kind::MissingAlias, "");
            import.alias = std::string(words[++i]);
        } else if (words[i] == "refresh") {
            if (import.refresh) return fail(ImportsError::Kind::Repeated, "refresh");
            import.refresh = true;
        } else {
            return fail(ImportsError::Kind::UnknownToken, words[i]);
        }
    }
    return import;
}

[[nodiscard]] std::expected<std::vector<Import>, ParseError> parse_imports_section(
    std::span<const std::string> lines, std::size_t first_line) {
    std::vector<Import> imports;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Blank lines add no import but still advance i, which keeps first_line + i in step with
        // the file: from 12, a fault in lines[3] is reported at 15.
        auto parsed = parse_section_line(lines[i]);
        if (!parsed)
            return std::unexpected(
                ParseError::section_at_file(first_line + i, std::move(parsed.error())));
        if (*parsed) imports.push_back(std::move(**parsed));
    }
    return imports;
}

[[nodiscard]] std::expected<std::vector<Import>, ParseError> check_imports_section(
    const Block& block) {
    auto imports = parse_imports_section(block.lines, block.line);
    // A bad line takes precedence over a sub-block, and of several sub-blocks only the first is
    // named.
    if (!imports || block.instances.empty()) return imports;
    ImportsError error{ImportsError::Kind::Block, block.instances.front().name, {}};
    if (block.first_subheader_line) {
        return std::unexpected(
            ParseError::section_at_file(*block.first_subheader_line, std::move(error)));
    }
    return std::unexpected(ParseError::section(std::move(error)));
}

std::vector<Import> imports_of(std::span<const std::string> preamble,
                               std::span<const UnknownSection> unknown) {
    std::vector<Import> imports = parse_imports(preamble);
    for (const UnknownSection& section : unknown) {
        if (section.name != "Imports") continue;
        for (const std::string& line : section.lines) {
            // A line that does not read is dropped without an error here; Document::parse_with has
            // already turned such lines away through check_imports_section.
            auto parsed = parse_section_line(line);
            if (parsed && *parsed) imports.push_back(std::move(**parsed));
        }
    }
    return imports;
}

}  // namespace velorin
