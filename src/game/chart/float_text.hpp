#pragma once
// Decimal numbers in settings files: an optional sign, digits with an optional
// fraction and exponent, or inf / infinity / nan in any letter case.
#include <optional>
#include <string>
#include <string_view>

namespace velorin {

std::optional<float> parse_float(std::string_view text);

// The shortest text that reads back as the same 32-bit float.
std::string shortest_float(float value);

}  // namespace velorin
