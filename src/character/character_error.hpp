#pragma once
// The failure of the character layer: a character, layout or colour file that
// cannot be read, with its one-line text ("missing key Character:name",
// "Theme:spark: not a hex color: red", "{path}: not valid UTF-8 text").
#include <string>
#include <utility>

#include "character/character_error.hpp"

namespace velorin {

struct CharacterError {
    std::string message;

    std::string display() const { return message; }
    bool operator==(const CharacterError&) const = default;
};

}  // namespace velorin
