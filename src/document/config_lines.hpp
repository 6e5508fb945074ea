#pragma once
// The line format of the game's .cfg files: '#' headers name sections,
// every other non-blank line is "key value". Reading gives a map from the
// qualified key ("Timing:lead_in", "Section:Sub:key") to the value text.
#include <expected>
#include <map>
#include <string>
#include <string_view>

#include "document/header.hpp"

namespace velorin {

// Qualified key to value text.
using ConfigMap = std::map<std::string, std::string, std::less<>>;

namespace config {

// A fault of a configuration text: of its lines, or of a value read from it.
struct Error {
    enum class Kind {
        SkippedLevel,
        DuplicateKey,
        KeysTooLong,
        EmptyFloat,
        InvalidFloat,
        MissingKey,
        NotANumber,
        OutOfRange,
    };
    Kind kind;
    std::string key;  // the qualified key of a duplicate, missing or unreadable value
    // Why the value of a NotANumber key is not a number; for OutOfRange the
    // value and the range it missed ("{value}, outside {low}..{high}").
    std::string reason;

    // "Subheader found without a corresponding header",
    // "Multiple values found for key: {key}" or, for a text whose keys would
    // repeat long header names far beyond the size of the text itself,
    // "Qualified keys too long in total (header names are repeated in every key)";
    // for values "cannot parse float from empty string", "invalid float literal",
    // "missing key {key}", "key {key} is not a number: {reason}" or
    // "key {key} is {value}, outside {low}..{high}".
    std::string display() const;
    bool operator==(const Error&) const = default;
};

// Reads one line: a header updates the open path and the prefix (every open
// name followed by ':'); a blank line is skipped; any other line adds
// prefix + key with its value.
[[nodiscard]] std::expected<void, Error> parse_line(ConfigMap& map, header::Parser& parser,
                                                    std::string& prefix, std::string_view line);

// Reads every line. Every key repeats the names of its open headers, so the
// stored keys and values together may take at most sixteen times the text's
// size plus a megabyte; a text beyond that fails with `KeysTooLong` instead
// of growing without bound.
[[nodiscard]] std::expected<ConfigMap, Error> parse_config_str(std::string_view text);

}  // namespace config
}  // namespace velorin
