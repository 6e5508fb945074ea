/*
 * Converts hexadecimal colour text to float channels, two digits at a time, and looks such colours
 * up in a parsed file's key map. color() adds the key to the message that parse_color() produces.
 */
#include "character/color.hpp"

#include <fmt/format.h>

#include <optional>

#include "document/text.hpp"

namespace velorin {

namespace {

std::optional<int> hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

// Needs at least two characters. "9E" gives 9 * 16 + 14 = 158, and 158 / 255 is about 0.62.
std::optional<float> channel(std::string_view pair) {
    const std::optional<int> high = hex_digit(pair[0]);
    const std::optional<int> low = hex_digit(pair[1]);
    if (!high || !low) return std::nullopt;
    return static_cast<float>(*high * 16 + *low) / 255.0f;
}

}  // namespace

[[nodiscard]] std::expected<Color, CharacterError> parse_color(std::string_view text) {
    const std::unexpected<CharacterError> failed(fmt::format("not a hex color: {}", text));
    std::string_view digits = trim(text);
    while (!digits.empty() && digits.front() == '#') digits.remove_prefix(1);
    // An even count of at most eight keeps every pair whole and the channel index within 0..3.
    if (digits.size() != 6 && digits.size() != 8) return failed;
    Color result;
    float* const channels[] = {&result.r, &result.g, &result.b, &result.a};
    // Six digits run i through 0..2, which leaves the alpha at its default of 1.
    for (std::size_t i = 0; i * 2 < digits.size(); ++i) {
        const std::optional<float> value = channel(digits.substr(i * 2, 2));
        if (!value) return failed;
        *channels[i] = *value;
    }
    return result;
}

[[nodiscard]] std::expected<Color, CharacterError> color(const ConfigMap& pairs,
                                                         std::string_view key, Color fallback) {
    const auto found = pairs.find(key);
    if (found == pairs.end()) return fallback;
    std::expected<Color, CharacterError> parsed = parse_color(found->second);
    if (!parsed)
        return std::unexpected(
            CharacterError{fmt::format("{}: {}", key, parsed.error().display())});
    return parsed;
}

}  // namespace velorin
