// Document-level checks of a track: what sits outside every entry.
#include <fmt/format.h>

#include <array>
#include <tuple>

#include "song/track/format/track_error.hpp"
#include "song/track/format/values.hpp"
#include "song/track/multisong/program.hpp"

namespace velorin {

namespace {

// Compared whole and case-sensitively with the first part of a preamble line, so a longer word
// that merely begins with one of these passes.
constexpr std::array<std::string_view, 9> song_words{
    "jump", "seed", "tempo", "param", "layer", "length", "marker", "jump-at", "signature",
};

// Fails on the first preamble line that looks like a directive or song header but would have no
// effect there. Blank lines and lines starting with other words pass, so free text may stand
// before the sections.
[[nodiscard]] std::expected<void, ParseError> check_preamble(const Lines& preamble) {
    for (std::size_t i = 0; i < preamble.size(); ++i) {
        const std::string_view line = trim(preamble[i]);
        if (line.empty()) continue;
        const auto fail = [&](std::string message) {
            return std::unexpected(
                ParseError::section(track::TrackError::line(i + 1, std::move(message))));
        };
        // Any '@' word except import is refused, known or not, so a mistyped directive is reported
        // instead of being taken for free text.
        if (line.starts_with('@')) {
            const std::string_view word = split_key_value(line.substr(1)).first;
            if (word == "import") continue;
            return fail(
                fmt::format("'@{}' outside a song block does nothing: only '@import' is a "
                            "document-level directive, "
                            "a song header belongs in a '## <name>' block under '# Songs'",
                            track::excerpt(word)));
        }
        const std::string_view word = split_key_value(line).first;
        if (word == "import") {
            return fail(
                "'import' outside the '# Imports' section is read by nobody: list the path as a "
                "line of "
                "'# Imports', or write '@import'");
        }
        for (std::string_view song_word : song_words) {
            if (word == song_word) {
                return fail(
                    fmt::format("'{}' outside a song block does nothing: a song header belongs in "
                                "a '## <name>' block "
                                "under '# Songs'",
                                track::excerpt(word)));
            }
        }
    }
    return {};
}

// The old one-line sound form "name: ..." with a name free of white space.
std::optional<std::string_view> old_sound_name(std::string_view line) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const std::string_view name = line.substr(0, colon);
    // "kick: x" yields "kick"; "my kick: x" has two words and "kick : x" a blank before the colon,
    // so both yield nothing and get the general message.
    if (split_words(name).size() != 1 || trim(name) != name) return std::nullopt;
    return name;
}

// Describes the first non-blank line that precedes a section's first block, or returns nothing if
// there is none. Works for any section type that has a title and lines.
template <class List>
std::optional<std::string> stray_line(const List& list) {
    for (const std::string& raw : list.lines) {
        const std::string_view line = trim(raw);
        if (line.empty()) continue;
        if (list.title == "Sounds") {
            if (auto name = old_sound_name(line)) {
                return fmt::format(
                    "the pre-0.20 one-line sound syntax was replaced by a '## {}' block, one "
                    "harmonic per line "
                    "and every setting as its own line",
                    track::excerpt(*name));
            }
        }
        return fmt::format(
            "'{}' sits before the first block of '# {}', where nothing reads it: move it into a "
            "'## <name>' "
            "block under '# {}'",
            track::excerpt(line), list.title, list.title);
    }
    return std::nullopt;
}

}  // namespace

// Checks the preamble first and then the sections, and reports a single problem: the first one
// found.
[[nodiscard]] std::expected<void, ParseError> check_track_document(
    const Document<TrackSections>& document) {
    if (auto preamble = check_preamble(document.preamble); !preamble) return preamble;
    std::optional<std::string> message;
    // The fold visits the sections in the order lists() gives them. Its || stops at the first one
    // that yields a message; without that, a later section with no stray line would overwrite the
    // message with nothing.
    std::apply(
        [&](const auto&... list) {
            (void)((message = stray_line(list), message.has_value()) || ...);
        },
        document.sections.lists());
    // A stray line is reported for the document as a whole, without a line number; the message
    // quotes the line and names its section instead.
    if (message)
        return std::unexpected(
            ParseError::section(track::TrackError::document(std::move(*message))));
    return {};
}

}  // namespace velorin
