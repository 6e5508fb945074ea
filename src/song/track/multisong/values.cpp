#include "song/track/multisong/values.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "song/track/format/values.hpp"

namespace velorin::multisong {

std::expected<float, std::string> number(std::string_view token, std::string_view label) {
    return track::parse_number(token, label);
}

std::expected<float, std::string> finite(std::string_view token, std::string_view label) {
    return track::parse_finite(token, label);
}

bool is_number(std::string_view token) { return track::parse_number(token, "").has_value(); }

std::optional<std::uint64_t> whole_number(std::string_view token) { return track::parse_whole(token); }

std::expected<std::uint32_t, std::string> positive_integer(std::string_view token, std::string_view label) {
    return track::parse_positive_integer(token, label);
}

std::expected<Curve, std::string> curve(std::string_view token) { return track::parse_curve(token); }

std::string float_text(float value) {
    if (std::isnan(value)) return "0";
    if (std::isinf(value) || value == std::trunc(value)) {
        constexpr double top = 9.2233720368547758e18;
        const double clamped = std::fmax(-top, std::fmin(top, static_cast<double>(value)));
        if (clamped >= top) return std::to_string(std::numeric_limits<std::int64_t>::max());
        return fmt::format("{}", static_cast<std::int64_t>(clamped));
    }
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc{}) return "0";
    return std::string(buffer, end);
}

}  // namespace velorin::multisong
