#pragma once
// A character's character.cfg: its name, pictures, optional layout file and
// colour theme.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "character/character_error.hpp"
#include "character/theme.hpp"

namespace velorin {

struct CharacterFile {
    std::string name;
    std::string hall;  // picture file names, relative to the character folder
    std::string portrait;
    std::optional<std::string> layout;  // none: "layout.cfg", silently optional
    Theme theme;

    bool operator==(const CharacterFile&) const = default;

    // Requires "Character:name", "Character:hall" and "Character:portrait"
    // (trimmed, not empty); "Character:layout" and the four "Theme:" colours
    // are optional; other keys are ignored. Fails with the line reader's
    // error, "missing key {key}" or a colour error.
    [[nodiscard]] static std::expected<CharacterFile, CharacterError> parse(std::string_view text);
};

}  // namespace velorin
