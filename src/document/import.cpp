/*
 * Reads one import line at a time, leniently for the preamble and strictly for a section, into a
 * path, an optional alias and a refresh flag. Both readers split the line into views with
 * import_text::words, take the first word as the path and walk the rest by index. The strict one
 * stops at the first bad word and returns an ImportsError, which display turns into a message.
 */
#include "document/import.hpp"

#include <fmt/format.h>

#include "document/import_text.hpp"

namespace velorin {

std::string ImportsError::display() const {
    switch (kind) {
        case Kind::UnknownToken:
            return fmt::format("unknown token '{}' in import line '{}'", token, line);
        case Kind::MissingAlias:
            return fmt::format("'as' needs an alias after it in import line '{}'", line);
        case Kind::Repeated:
            return fmt::format("'{}' given twice in import line '{}'", token, line);
        case Kind::Block:
            return fmt::format(
                "'# Imports' takes no '## {}' block, only 'path [as Alias] [refresh]' lines", token);
    }
    return {};
}

std::optional<Import> parse_import_line(std::string_view line) {
    constexpr std::string_view prefix = "@import ";
    if (!line.starts_with(prefix)) return std::nullopt;
    const auto words = import_text::words(line.substr(prefix.size()));
    if (words.empty()) return std::nullopt;
    Import import{std::string(words[0]), std::nullopt, false};
    for (std::size_t i = 1; i < words.size(); ++i) {
        // Whatever word follows 'as' becomes the alias, even "refresh". A later 'as' replaces an
        // earlier alias: "a as B as C" gives C, and "a as B as" gives none.
        if (words[i] == "as") {
            if (i + 1 < words.size()) {
                import.alias = std::string(words[++i]);
            } else {
                import.alias.reset();  // a trailing 'as' gives no alias
            }
        } else if (words[i] == "refresh") {
            import.refresh = true;
        }
    }
    return import;
}

std::expected<std::optional<Import>, ImportsError> parse_section_line(std::string_view raw) {
    const std::string_view line = import_text::trim(raw);
    const auto words = import_text::words(line);
    if (words.empty()) return std::optional<Import>{};
    // Copies the word and the line into the error, since both are views of the caller's text.
    auto fail = [&](ImportsError::Kind kind, std::string_view token) {
        return std::unexpected(ImportsError{kind, std::string(token), std::string(line)});
    };
    Import import{std::string(words[0]), std::nullopt, false};
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (words[i] == "as") {
            if (import.alias) return fail(ImportsError::Kind::Repeated, "as");
            // For "a as" there are 2 words, so at i = 1 nothing follows and the line fails.
            if (i + 1 >= words.size()) return fail(ImportsError::Kind::MissingAlias, "");
            import.alias = std::string(words[++i]);
        } else if (words[i] == "refresh") {
            if (import.refresh) return fail(ImportsError::Kind::Repeated, "refresh");
            import.refresh = true;
        } else {
            return fail(ImportsError::Kind::UnknownToken, words[i]);
        }
    }
    return std::optional<Import>(std::move(import));
}

}  // namespace velorin
