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

struct Error {
    enum class Kind { SkippedLevel, DuplicateKey };
    Kind kind;
    std::string key;  // the qualified key of a duplicate

    // "Subheader found without a corresponding header" or
    // "Multiple values found for key: {key}".
    std::string display() const;
    bool operator==(const Error&) const = default;
};

// Reads one line: a header updates the open path and the prefix (every open
// name followed by ':'); a blank line is skipped; any other line adds
// prefix + key with its value.
std::expected<void, Error> parse_line(ConfigMap& map, header::Parser& parser, std::string& prefix,
                                      std::string_view line);

std::expected<ConfigMap, Error> parse_config_str(std::string_view text);

}  // namespace config
}  // namespace velorin
