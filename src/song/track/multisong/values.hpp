#pragma once
// Value syntax of the song-level sections: numbers with labels, whole
// numbers, positive integers and curves, with the reader's error texts.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "song/model/curve.hpp"

namespace velorin::multisong {

// A decimal float token (sign, digits, fraction, exponent, inf, NaN);
// "invalid number for {label}: '{token}'" otherwise.
[[nodiscard]] std::expected<float, std::string> number(std::string_view token,
                                                       std::string_view label);

// Like `number`, but NaN and infinities are refused with the same message:
// values that reach timing, mixing or buffer sizes must be finite.
[[nodiscard]] std::expected<float, std::string> finite(std::string_view token,
                                                       std::string_view label);

// True when the token reads as a number.
bool is_number(std::string_view token);

// Decimal digits with an optional '+'.
std::optional<std::uint64_t> whole_number(std::string_view token);

// A whole number above 0 that fits 32 bits;
// "invalid positive integer for {label}: '{token}'" otherwise.
[[nodiscard]] std::expected<std::uint32_t, std::string> positive_integer(std::string_view token,
                                                                         std::string_view label);

// linear, ease-in, ease-out or ease; the reader's message otherwise.
[[nodiscard]] std::expected<Curve, std::string> curve(std::string_view token);

}  // namespace velorin::multisong
