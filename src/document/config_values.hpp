#pragma once
// The readers every .cfg file of the game goes through: the whole text into
// a sorted map, and numbers out of it with readable error texts.
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "document/config_lines.hpp"

namespace velorin {

// Reads the text with the configuration line format.
[[nodiscard]] std::expected<ConfigMap, config::Error> parse_pairs(std::string_view text);

// Reads a decimal float in the standard grammar (optional sign, digits with
// optional fraction and exponent, or inf/infinity/nan in any letter case).
// Values beyond the float range become infinite, tiny ones zero. Fails with
// "cannot parse float from empty string" or "invalid float literal".
[[nodiscard]] std::expected<float, config::Error> parse_float(std::string_view text);

// The value of `key`, trimmed and read as a float. Fails with
// "missing key {key}" or "key {key} is not a number: {reason}".
[[nodiscard]] std::expected<float, config::Error> number(const ConfigMap& map,
                                                         std::string_view key);

// The 1-based number of the line of `text` that gives the qualified key, or
// nothing when no line does (or the text does not read). For error texts:
// the map itself keeps no line numbers.
std::optional<std::size_t> line_of_key(std::string_view text, std::string_view key);

// The values a key accepts, both ends included.
struct ValueRange {
    float low;
    float high;
};

// As `number`, and the value must lie in `range` (so never inf or nan):
// "key {key} is {value}, outside {low}..{high}".
[[nodiscard]] std::expected<float, config::Error> number_in(const ConfigMap& map,
                                                            std::string_view key, ValueRange range);

// As `number`, except that the value "none" gives no value (no limit).
[[nodiscard]] std::expected<std::optional<float>, config::Error> gap(const ConfigMap& map,
                                                                     std::string_view key);

}  // namespace velorin
