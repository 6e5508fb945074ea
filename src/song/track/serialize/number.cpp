/*
 * Turns floats, integers, curves and point lists into track text, appending to the caller's
 * string. The list writers pass each number through `append_float`, so its spelling is decided in
 * one place. `float_total_before` stands apart and orders floats by their bits.
 */
#include "song/track/serialize/number.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <system_error>

namespace velorin {

void append_float(std::string& out, float value) {
    if (std::isnan(value)) {
        out += '0';
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? "inf" : "-inf";
        return;
    }
    char buffer[64];
    // The bound is 2^63. Casting a larger value to a 64-bit integer would be undefined, so it
    // takes the next branch.
    if (value == std::trunc(value) && std::fabs(value) < 9.2233720368547758e18f) {
        // Also turns -0 into 0.
        const auto whole = static_cast<std::int64_t>(value);
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, whole);
        out.append(buffer, end);
        return;
    }
    if (value == std::trunc(value)) {
        // Whole and beyond the 64-bit range: the shortest digits, padded with
        // zeros up to the decimal point ("1e+20" becomes 1 and 20 zeros).
        const auto [end, ec] =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
        const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
        const std::size_t e = text.find('e');
        int exponent = 0;
        // Skips the 'e' and the '+', which `from_chars` does not accept. The exponent is positive
        // because the value is at least 2^63.
        std::from_chars(text.data() + e + 2, text.data() + text.size(), exponent);
        std::size_t digits = 0;
        for (const char c : text.substr(0, e)) {
            if (c == '.') continue;
            out += c;
            if (c != '-') ++digits;
        }
        // 2^63 is spelled "9.223372e+18": 7 digits and exponent 18 give 18 + 1 - 7 = 12 zeros. A
        // float has at most 9 shortest digits, so the count cannot drop below zero.
        out.append(static_cast<std::size_t>(exponent) + 1 - digits, '0');
        return;
    }
    // Shortest round-trip digits in fixed notation.
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    out.append(buffer, end);
}

std::string trim_float(float value) {
    std::string out;
    append_float(out, value);
    return out;
}

std::string_view curve_suffix(Curve curve) {
    // Ease can be left out because the reader assumes it, as `tempo_map` does for a point without
    // a curve.
    if (curve == kEase) return {};
    if (curve == kLinear) return " linear";
    if (curve == kEaseIn) return " ease-in";
    return " ease-out";
}

void append_points(std::string& out, std::span<const WavePoint> points) {
    bool first = true;
    for (const WavePoint& p : points) {
        if (!first) out += ", ";
        first = false;
        append_float(out, p.x);
        out += ' ';
        append_float(out, p.y);
        out += curve_suffix(p.curve);
    }
}

void append_floats(std::string& out, std::span<const float> values) {
    bool first = true;
    for (const float v : values) {
        if (!first) out += ' ';
        first = false;
        append_float(out, v);
    }
}

void append_uint(std::string& out, std::uint64_t value) {
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end);
}

}  // namespace velorin

namespace velorin {

// Read as integers, positive floats already sort correctly. Flipping the low 31 bits reverses the
// negative ones: -0 becomes -1, just below the 0 of +0.
bool float_total_before(float a, float b) {
    const auto key = [](float v) {
        const auto bits = std::bit_cast<std::int32_t>(v);
        // Negative values run backwards in their bit patterns; flip them.
        return bits < 0 ? bits ^ 0x7FFFFFFF : bits;
    };
    return key(a) < key(b);
}

}  // namespace velorin
