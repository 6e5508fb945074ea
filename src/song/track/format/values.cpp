/*
 * Turns pieces of a track line into typed values, or into a one-line message that a caller can
 * wrap with a line number. Floats go through parse_number and whole numbers through parse_whole,
 * so a change to either one reaches the readers built on it, such as ratios, envelopes and
 * indexes. parse_envelope and parse_point_list split their text with Words, then hand single words
 * to the other readers. Nothing is shared between calls, but Words and Quoted hold views into the
 * caller's text, which must outlive them.
 */
#include "song/track/format/values.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "document/text.hpp"
#include "io/propagate.hpp"

namespace velorin::track {

namespace {

// Digits, sign, point, exponent and the letters of inf/infinity/nan only.
bool plausible_number(std::string_view token) {
    if (token.empty()) return false;
    // Only a coarse filter: `fat` passes and is refused later by from_chars, while the `nan(...)`
    // form, which from_chars would accept, stops here at its parenthesis.
    for (char c : token) {
        const bool ok = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' ||
                        c == 'E' || c == 'i' || c == 'I' || c == 'n' || c == 'N' || c == 'f' ||
                        c == 'F' || c == 'a' || c == 'A' || c == 't' || c == 'T' || c == 'y' ||
                        c == 'Y';
        if (!ok) return false;
    }
    return true;
}

std::string invalid_number(std::string_view token, std::string_view label) {
    return fmt::format("invalid number for {}: '{}'", label, excerpt(token));
}

}  // namespace

std::string excerpt(std::string_view token) {
    if (token.size() <= excerpt_chars) return std::string(token);
    // token[cut] is the first byte left out. While it is a UTF-8 continuation byte, cutting there
    // would split a character, so the cut moves back: a two-byte character at bytes 39 and 40
    // moves it from 40 to 39.
    std::size_t cut = excerpt_chars;
    while (cut > 0 && (static_cast<unsigned char>(token[cut]) & 0xC0) == 0x80) --cut;
    return std::string(token.substr(0, cut)) + "…";
}

[[nodiscard]] std::expected<float, Message> parse_number(std::string_view token,
                                                         std::string_view label) {
    if (!plausible_number(token)) return std::unexpected(invalid_number(token, label));
    std::string_view body = token;
    bool negative = false;
    if (body.front() == '+' || body.front() == '-') {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    // from_chars takes no sign of its own beyond '-'; a second sign is junk.
    if (body.empty() || body.front() == '+' || body.front() == '-') {
        return std::unexpected(invalid_number(token, label));
    }
    float value = 0.0f;
    const char* first = body.data();
    const char* last = body.data() + body.size();
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    // from_chars stops at the first character it cannot use, so `1.5e` leaves the `e` over and
    // fails. An out-of-range number is still consumed whole and goes on to the next test.
    if (end != last) return std::unexpected(invalid_number(token, label));
    if (ec == std::errc::result_out_of_range) {
        // Too large becomes infinite, too small becomes zero.
        double wide = 0.0;
        // The float error code is the same for too large and too small, and value is left
        // untouched, so a second read as double tells them apart: 1e39 exceeds the float maximum
        // and becomes infinity, 1e-50 is cast to 0.
        const auto [wide_end, wide_ec] =
            std::from_chars(first, last, wide, std::chars_format::general);
        (void)wide_end;
        if (wide_ec == std::errc::result_out_of_range) {
            // Out of range even for double, so the sign of the exponent decides: 1e-400 gives 0
            // and 1e400 gives infinity.
            const auto e = body.find_first_of("eE");
            const bool tiny =
                e != std::string_view::npos && e + 1 < body.size() && body[e + 1] == '-';
            value = tiny ? 0.0f : std::numeric_limits<float>::infinity();
        } else if (std::abs(wide) > std::numeric_limits<float>::max()) {
            value = std::numeric_limits<float>::infinity();
        } else {
            value = static_cast<float>(wide);
        }
    } else if (ec != std::errc()) {
        return std::unexpected(invalid_number(token, label));
    }
    // The sign was taken off before reading, so it is put back last and also reaches the special
    // results: -1e39 gives negative infinity.
    return negative ? -value : value;
}

[[nodiscard]] std::expected<float, Message> parse_finite(std::string_view token,
                                                         std::string_view label) {
    auto value = parse_number(token, label);
    // Also refuses finite-looking text such as 1e39, because parse_number has already turned it
    // into infinity.
    if (value && !std::isfinite(*value)) return std::unexpected(invalid_number(token, label));
    return value;
}

std::optional<std::uint64_t> parse_whole(std::string_view token, std::uint64_t max) {
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    if (token.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : token) {
        if (c < '0' || c > '9') return std::nullopt;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, so value never passes max and cannot wrap around. With max
        // 65536, after 6553 a next digit of 6 is accepted and 7 is refused.
        if (value > max / 10 || (value == max / 10 && digit > max % 10)) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

[[nodiscard]] std::expected<std::uint32_t, Message> parse_positive_integer(std::string_view token,
                                                                           std::string_view label) {
    const auto value = parse_whole(token, UINT32_MAX);
    // parse_whole accepts 0, so zero has to be refused separately here; parse_index lets it
    // through.
    if (!value || *value == 0) {
        return std::unexpected(
            fmt::format("invalid positive integer for {}: '{}'", label, excerpt(token)));
    }
    return static_cast<std::uint32_t>(*value);
}

[[nodiscard]] std::expected<std::uint32_t, Message> parse_index(std::string_view token,
                                                                std::string_view label) {
    const auto value = parse_whole(token, UINT32_MAX);
    if (!value)
        return std::unexpected(fmt::format("invalid index for {}: '{}'", label, excerpt(token)));
    return static_cast<std::uint32_t>(*value);
}

[[nodiscard]] std::expected<bool, Message> parse_bool(std::string_view value,
                                                      std::string_view key) {
    // An empty value counts as false, not as an error. The comparison is case-sensitive, so `True`
    // is refused.
    if (value.empty() || value == "0" || value == "no" || value == "off" || value == "false") {
        return false;
    }
    if (value == "1" || value == "on" || value == "yes" || value == "true") return true;
    return std::unexpected(fmt::format("invalid bool for {}: '{}'", key, excerpt(value)));
}

[[nodiscard]] std::expected<float, Message> parse_ratio(std::string_view token) {
    // Splits at the first slash only; in `1/2/3` the denominator text is `2/3`, which parse_number
    // refuses because of its slash.
    const auto slash = token.find('/');
    if (slash == std::string_view::npos) return parse_number(token, "ratio");
    auto numerator = parse_number(token.substr(0, slash), "ratio numerator");
    if (!numerator) return numerator;
    auto denominator = parse_number(token.substr(slash + 1), "ratio denominator");
    if (!denominator) return denominator;
    if (*denominator == 0.0f) return std::unexpected(Message("ratio has zero denominator"));
    // Both parts may be inf or nan and the quotient is not checked again, so a caller that needs a
    // finite or positive ratio must test the result itself.
    return *numerator / *denominator;
}

[[nodiscard]] std::expected<Curve, Message> parse_curve(std::string_view token) {
    if (const auto curve = curve_from_name(token)) return *curve;
    return std::unexpected(fmt::format(
        "unknown curve '{}' (expected linear, ease-in, ease-out or ease)", excerpt(token)));
}

[[nodiscard]] std::expected<Envelope, Message> parse_envelope(std::string_view value) {
    Words words(value);
    Envelope envelope;
    // On empty text next() gives "", which parse_number refuses, so the duration is mandatory;
    // without a second word the curve keeps Envelope's default.
    VELORIN_TRY(duration, parse_number(words.next(), "duration"));
    envelope.duration = *duration;
    if (!words.done()) {
        VELORIN_TRY(curve, parse_curve(words.next()));
        envelope.curve = *curve;
    }
    if (!words.done()) {
        return std::unexpected(
            fmt::format("unexpected envelope token '{}'", excerpt(words.next())));
    }
    return envelope;
}

[[nodiscard]] std::expected<std::vector<WavePoint>, Message> parse_point_list(
    std::string_view text) {
    std::vector<WavePoint> points;
    if (trim(text).empty()) return points;
    const Message shape_error = "wave vertex needs '<x> <y>' plus an optional curve";
    std::size_t begin = 0;
    // The `<=` gives a trailing comma one more, empty round, so `0 0,` fails with the shape error.
    // Without a further comma, begin ends at size + 1 and the loop stops.
    while (begin <= text.size()) {
        std::size_t comma = text.find(',', begin);
        if (comma == std::string_view::npos) comma = text.size();
        Words words(text.substr(begin, comma - begin));
        const std::string_view x_token = words.next();
        const std::string_view y_token = words.next();
        if (x_token.empty() || y_token.empty()) return std::unexpected(shape_error);
        WavePoint point;
        VELORIN_TRY(x, parse_number(x_token, "wave x"));
        VELORIN_TRY(y, parse_finite(y_token, "wave y"));
        // parse_number lets nan and inf through for x, and this negated range test refuses both; y
        // has no range, hence parse_finite above.
        if (!(*x >= 0.0f && *x <= 1.0f))
            return std::unexpected(Message("wave x must be within 0..=1"));
        point.x = *x;
        point.y = *y;
        if (!words.done()) {
            VELORIN_TRY(curve, parse_curve(words.next()));
            point.curve = *curve;
        }
        if (!words.done()) return std::unexpected(shape_error);
        // Only a step backwards is refused, so two neighbouring vertices may share the same x.
        if (!points.empty() && point.x < points.back().x) {
            return std::unexpected(Message("wave vertices must run in non-decreasing x"));
        }
        points.push_back(point);
        begin = comma + 1;
    }
    return points;
}

std::optional<Quoted> parse_quoted(std::string_view text) {
    if (text.empty() || text.front() != '"') return std::nullopt;
    const auto close = text.find('"', 1);
    if (close == std::string_view::npos) return std::nullopt;
    // For `"a b" c` the text is `a b` and the rest is ` c`, its leading space kept. There is no
    // escape syntax: the next quote always closes.
    return Quoted{text.substr(1, close - 1), text.substr(close + 1)};
}

Words::Words(std::string_view text) : rest_(trim(text)) {}

std::string_view Words::next() {
    std::size_t i = 0;
    while (i < rest_.size() && leading_space_length(rest_.substr(i)) == 0) ++i;
    const std::string_view word = rest_.substr(0, i);
    // Keeps rest_ free of leading space, as the constructor does at both ends; done() relies on
    // this, since it only tests for emptiness.
    rest_ = trim_start(rest_.substr(i));
    return word;
}

std::string_view Words::peek() const {
    Words copy = *this;
    return copy.next();
}

// Trims again to keep that rule for text from outside, such as the rest given by parse_quoted,
// which may begin with a space.
void Words::set_rest(std::string_view rest) {
    rest_ = trim(rest);
}

}  // namespace velorin::track
