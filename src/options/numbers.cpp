/*
 * Converts number texts with from_chars, so the locale plays no part, and accepts a text only if
 * all of it is used. The sign is handled first because from_chars takes "-" but not "+".
 */
#include "options/numbers.hpp"

#include <charconv>
#include <cmath>
#include <string>

namespace velorin::cli {

std::optional<std::int64_t> parse_integer_text(std::string_view t) {
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    if (t.empty()) return std::nullopt;
    for (char c : t)
        if (c < '0' || c > '9') return std::nullopt;
    std::string digits;
    // The minus goes back before the conversion so that -9223372036854775808 fits; its positive
    // counterpart would overflow.
    if (negative) digits.push_back('-');
    digits.append(t);
    std::int64_t v = 0;
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return std::nullopt;
    return v;
}

std::optional<double> parse_number_text(std::string_view t) {
    bool plus = !t.empty() && t[0] == '+';
    if (plus) t.remove_prefix(1);
    // Without this check "+-5" would lose its plus and pass as -5.
    if (t.empty() || t[0] == '+' || (plus && t[0] == '-')) return std::nullopt;
    double v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    // from_chars also reads "inf" and "nan", hence the finite check.
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

}  // namespace velorin::cli
