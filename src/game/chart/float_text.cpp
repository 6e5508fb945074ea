#include "game/chart/float_text.hpp"

#include <charconv>
#include <limits>
#include <system_error>

namespace velorin {

namespace {

bool negative_exponent(std::string_view digits) {
    const auto e = digits.find_first_of("eE");
    return e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-';
}

}  // namespace

std::optional<float> parse_float(std::string_view text) {
    bool negative = false;
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    // A second sign ("+-1", "--1") is no number.
    if (digits.empty() || digits.front() == '+' || digits.front() == '-') return std::nullopt;
    const char* first = digits.data();
    const char* last = digits.data() + digits.size();
    float value = 0;
    auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (end != last) return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for a float: the nearest is infinity or zero.
        value = negative_exponent(digits) ? 0.0f : std::numeric_limits<float>::infinity();
    } else if (error != std::errc{}) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::string shortest_float(float value) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc{}) return "nan";
    return std::string(buffer, end);
}

}  // namespace velorin
