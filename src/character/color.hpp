#pragma once
// RGBA colours with float channels in 0..1, and their hexadecimal spelling
// in the character files (#B89EFF, ffffffcc).
#include <expected>
#include <string>
#include <string_view>

#include "character/character_error.hpp"
#include "document/config_lines.hpp"

namespace velorin {

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    bool operator==(const Color&) const = default;
};

// Six or eight hexadecimal digits (red, green, blue, optional alpha), with
// any number of leading '#' and surrounding white space. Without the alpha
// pair the alpha is 1. Fails with "not a hex color: {text as given}".
[[nodiscard]] std::expected<Color, CharacterError> parse_color(std::string_view text);

// The colour under `key`, or `fallback` when the key is absent. A bad value
// fails with "{key}: {colour error}".
[[nodiscard]] std::expected<Color, CharacterError> color(const ConfigMap& pairs,
                                                         std::string_view key, Color fallback);

}  // namespace velorin
