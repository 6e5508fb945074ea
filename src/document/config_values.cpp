/*
 * Turns configuration text into a map and reads floats out of it, with or without a range check. A
 * lookup runs inward: number_in and gap call number, which finds the key, trims the stored text
 * and hands it to parse_float. Errors travel back out, and number wraps the bare parse fault in
 * one that carries the key. parse_float checks the grammar itself before it lets std::from_chars
 * convert. No state is kept between calls, so line_of_key has to read the text afresh.
 */
#include "document/config_values.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "document/text.hpp"
#include "io/propagate.hpp"

namespace velorin {

[[nodiscard]] std::expected<ConfigMap, config::Error> parse_pairs(std::string_view text) {
    return config::parse_config_str(text);
}

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// `lower` must already be in lower case, since only `text` is folded: "INF" matches "inf", but a
// capital in `lower` could never match.
bool equals_folded(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

// The decimal exponent of the leading significant digit of a validated
// literal without sign (saturating), used to tell overflow from underflow.
long long magnitude(std::string_view digits) {
    long long exponent = 0;
    const std::size_t e = digits.find_first_of("eE");
    if (e != std::string_view::npos) {
        std::string_view text = digits.substr(e + 1);
        bool negative = false;
        if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
            negative = text[0] == '-';
            text.remove_prefix(1);
        }
        // Digits stop counting once the exponent reaches 1,000,000,000, so it ends at
        // 9,999,999,999 at most and cannot overflow, however long the literal is.
        for (const char c : text) {
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (c - '0');
        }
        if (negative) exponent = -exponent;
        digits = digits.substr(0, e);
    }
    const std::size_t point = digits.find('.');
    const std::string_view whole = digits.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view{} : digits.substr(point + 1);
    // Leading zeros do not count: "00123.4e2" has first = 2 in a whole part of 5 characters,
    // giving 2 + (5 - 2) - 1 = 4, as in 1.234e4.
    const std::size_t first = whole.find_first_not_of('0');
    if (first != std::string_view::npos)
        return exponent + static_cast<long long>(whole.size() - first) - 1;
    const std::size_t leading = fraction.find_first_not_of('0');
    // A mantissa of zeros only has no leading digit; the lowest value keeps it from counting as
    // overflow, whatever its exponent.
    if (leading == std::string_view::npos) return std::numeric_limits<long long>::min();
    // "0.005" has two zeros after the point, giving 0 - 2 - 1 = -3, as in 5e-3.
    return exponent - static_cast<long long>(leading) - 1;
}

config::Error missing_key(std::string_view key) {
    return config::Error{config::Error::Kind::MissingKey, std::string(key), {}};
}

}  // namespace

[[nodiscard]] std::expected<float, config::Error> parse_float(std::string_view text) {
    if (text.empty())
        return std::unexpected(config::Error{config::Error::Kind::EmptyFloat, {}, {}});
    const std::unexpected invalid(config::Error{config::Error::Kind::InvalidFloat, {}, {}});
    bool negative = false;
    std::string_view body = text;
    // The sign comes off first because std::from_chars accepts no leading '+'. A second sign, as
    // in "+-5", stays in the body and fails for want of a digit.
    if (body[0] == '+' || body[0] == '-') {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    const float sign = negative ? -1.0f : 1.0f;
    if (equals_folded(body, "inf") || equals_folded(body, "infinity")) {
        return sign * std::numeric_limits<float>::infinity();
    }
    // copysign sets the sign bit of the NaN directly, which a multiplication is not bound to do.
    if (equals_folded(body, "nan"))
        return std::copysign(std::numeric_limits<float>::quiet_NaN(), sign);

    // digits [. digits] [(e|E) [sign] digits], with at least one mantissa digit
    std::size_t i = 0;
    std::size_t mantissa_digits = 0;
    while (i < body.size() && is_digit(body[i])) ++i, ++mantissa_digits;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && is_digit(body[i])) ++i, ++mantissa_digits;
    }
    // "5." and ".5" pass with one digit each; "." and "e5" have none and fail.
    if (mantissa_digits == 0) return invalid;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
        const std::size_t exponent_start = i;
        while (i < body.size() && is_digit(body[i])) ++i;
        if (i == exponent_start) return invalid;
    }
    if (i != body.size()) return invalid;

    float value = 0.0f;
    const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
    // from_chars gives the same error for too large and too small and leaves `value` untouched, so
    // the decimal exponent decides: "1e40" gives 40 and becomes infinity, "1e-60" gives -60 and
    // becomes zero.
    if (error == std::errc::result_out_of_range) {
        const bool huge = magnitude(body) > 0;
        value = huge ? std::numeric_limits<float>::infinity() : 0.0f;
    } else if (error != std::errc{} || end != body.data() + body.size()) {
        return invalid;
    }
    return sign * value;
}

[[nodiscard]] std::expected<float, config::Error> number(const ConfigMap& map,
                                                         std::string_view key) {
    const auto found = map.find(key);
    if (found == map.end()) return std::unexpected(missing_key(key));
    // A key with a blank value is still found, so it ends as NotANumber with the empty-string
    // reason, not as MissingKey.
    std::expected<float, config::Error> value = parse_float(trim(found->second));
    if (!value) {
        return std::unexpected(config::Error{config::Error::Kind::NotANumber, std::string(key),
                                             value.error().display()});
    }
    return value;
}

// Replays the text through config::parse_line into a map of its own; the first line after which
// the map holds the key is the one that gave it. Blank lines and headers are counted too. A line
// that does not read ends the search, but one below the key is never reached.
std::optional<std::size_t> line_of_key(std::string_view text, std::string_view key) {
    ConfigMap map;
    header::Parser parser;
    std::string prefix;
    std::size_t number = 0;
    for (const std::string_view line : split_lines(text)) {
        ++number;
        if (!config::parse_line(map, parser, prefix, line)) return std::nullopt;
        if (map.contains(key)) return number;
    }
    return std::nullopt;
}

namespace {

// The shortest text of a range end: "0.2", "10", "2147483648".
std::string end_text(float value) {
    char buffer[32];
    // 100000 comes out as "1e+05" and is rewritten below as "100000"; 0.00001 keeps "1e-05"
    // because it is not whole.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc{}) return "?";
    std::string text(buffer, end);
    // to_chars picks the shortest form, which for large whole numbers may be
    // an exponent; a whole number under 2^53 reads better written out.
    if (text.find_first_of("e") != std::string::npos && value == std::floor(value) &&
        std::fabs(value) < 9.0e15f)
        text = std::to_string(static_cast<long long>(value));
    return text;
}

}  // namespace

[[nodiscard]] std::expected<float, config::Error> number_in(const ConfigMap& map,
                                                            std::string_view key,
                                                            ValueRange range) {
    std::expected<float, config::Error> value = number(map, key);
    if (!value) return value;
    // The test is negated because every comparison with NaN is false: asking for `< low || > high`
    // instead would let NaN through.
    if (!(*value >= range.low && *value <= range.high)) {
        // The message quotes the value as stored, not the rounded float. This find cannot miss, as
        // number has just found the key.
        return std::unexpected(config::Error{config::Error::Kind::OutOfRange, std::string(key),
                                             std::string(trim(map.find(key)->second)) +
                                                 ", outside " + end_text(range.low) + ".." +
                                                 end_text(range.high)});
    }
    return value;
}

[[nodiscard]] std::expected<std::optional<float>, config::Error> gap(const ConfigMap& map,
                                                                     std::string_view key) {
    const auto found = map.find(key);
    if (found == map.end()) return std::unexpected(missing_key(key));
    // "none" has to be caught before number, which would report it as not a number. The match is
    // exact, so "None" goes on to number and fails.
    if (trim(found->second) == "none") return std::nullopt;
    VELORIN_TRY(value, number(map, key));
    return *value;
}

}  // namespace velorin
