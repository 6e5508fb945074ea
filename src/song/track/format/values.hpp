#pragma once
// The value syntax of track documents: numbers, whole numbers, booleans,
// ratios, curves, envelopes, point lists and quoted text. Each reader returns
// the value or the one-line message of its failure.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "song/model/curve.hpp"
#include "song/model/sound.hpp"
#include "song/model/wave_point.hpp"

namespace velorin::track {

using Message = std::string;

// Messages quote a bad token with at most this many characters of it.
inline constexpr std::size_t excerpt_chars = 40;

// The token as a message quotes it: whole when short, else its first
// `excerpt_chars` characters (never half a UTF-8 character) and "…".
std::string excerpt(std::string_view token);

// Decimal float (sign, digits, fraction, exponent, inf, NaN); values beyond
// the float range read as infinities. "invalid number for {label}: '{token}'".
[[nodiscard]] std::expected<float, Message> parse_number(std::string_view token,
                                                         std::string_view label);

// Like parse_number, but NaN and infinities are refused with the same message.
[[nodiscard]] std::expected<float, Message> parse_finite(std::string_view token,
                                                         std::string_view label);

// Decimal digits with an optional '+'; nothing when the token is not one or
// exceeds `max`.
std::optional<std::uint64_t> parse_whole(std::string_view token, std::uint64_t max = UINT64_MAX);

// A whole number > 0: "invalid positive integer for {label}: '{token}'".
[[nodiscard]] std::expected<std::uint32_t, Message> parse_positive_integer(std::string_view token,
                                                                           std::string_view label);

// A whole number used as an index: "invalid index for {label}: '{token}'".
[[nodiscard]] std::expected<std::uint32_t, Message> parse_index(std::string_view token,
                                                                std::string_view label);

// "", 0, no, off, false / 1, on, yes, true; "invalid bool for {key}: '{value}'".
[[nodiscard]] std::expected<bool, Message> parse_bool(std::string_view value, std::string_view key);

// "a/b" or a plain number ("ratio numerator", "ratio denominator", "ratio";
// "ratio has zero denominator").
[[nodiscard]] std::expected<float, Message> parse_ratio(std::string_view token);

// linear, ease-in, ease-out or ease.
[[nodiscard]] std::expected<Curve, Message> parse_curve(std::string_view token);

// "<duration> [curve]" with the duration labelled "duration".
[[nodiscard]] std::expected<Envelope, Message> parse_envelope(std::string_view value);

// Points "<x> <y> [curve]" separated by commas; x within 0..1, not decreasing.
// An empty text gives no points.
[[nodiscard]] std::expected<std::vector<WavePoint>, Message> parse_point_list(
    std::string_view text);

// Quoted text: the text must start with '"'; gives the text up to the next
// '"' and the rest after it, or nothing when the closing quote is missing.
struct Quoted {
    std::string_view text;
    std::string_view rest;
};
std::optional<Quoted> parse_quoted(std::string_view text);

// Walks the white-space separated words of a line, with access to the
// untouched rest (for quoted text and point lists).
class Words {
  public:
    explicit Words(std::string_view text);

    bool done() const { return rest_.empty(); }
    // The next word, or "" at the end.
    std::string_view next();
    std::string_view peek() const;
    // Everything not yet taken, trimmed.
    std::string_view rest() const { return rest_; }
    void set_rest(std::string_view rest);

  private:
    std::string_view rest_;
};

}  // namespace velorin::track
