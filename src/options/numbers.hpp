#pragma once
// Number syntax shared by value parsing and the declaration reader.
#include <cstdint>
#include <optional>
#include <string_view>

namespace velorin::cli {

// Optional "+" or "-", then decimal digits only; must fit 64 bits.
std::optional<std::int64_t> parse_integer_text(std::string_view text);
// Optional "+", then the standard decimal float syntax; must be finite.
std::optional<double> parse_number_text(std::string_view text);

}  // namespace velorin::cli
