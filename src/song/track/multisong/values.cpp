/*
 * Forwards the value syntax of the song-level sections to the parsers in `track`, so both spell
 * and refuse values alike. No rule is added here: a change to those parsers changes what song
 * lines accept, and `label` only names the value in the error text.
 */
#include "song/track/multisong/values.hpp"

#include "song/track/format/values.hpp"

namespace velorin::multisong {

[[nodiscard]] std::expected<float, std::string> number(std::string_view token,
                                                       std::string_view label) {
    return track::parse_number(token, label);
}

[[nodiscard]] std::expected<float, std::string> finite(std::string_view token,
                                                       std::string_view label) {
    return track::parse_finite(token, label);
}

// Keeps only success or failure and drops the message, so the label has no effect.
bool is_number(std::string_view token) {
    return track::parse_number(token, "").has_value();
}

std::optional<std::uint64_t> whole_number(std::string_view token) {
    return track::parse_whole(token);
}

[[nodiscard]] std::expected<std::uint32_t, std::string> positive_integer(std::string_view token,
                                                                         std::string_view label) {
    return track::parse_positive_integer(token, label);
}

[[nodiscard]] std::expected<Curve, std::string> curve(std::string_view token) {
    return track::parse_curve(token);
}

}  // namespace velorin::multisong
