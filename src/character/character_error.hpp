#pragma once
// The failure of the character layer: a character, layout or colour file that
// cannot be read, with its one-line text ("missing key Character:name",
// "Theme:spark: not a hex color: red", "{path}: not valid UTF-8 text").
#include <string>
#include <utility>

#include "character/character_error.hpp"
#include "document/config_lines.hpp"

namespace velorin {

struct CharacterError {
    std::string message;

    CharacterError() = default;
    explicit CharacterError(std::string text) : message(std::move(text)) {}
    // A configuration file's fault, with its text.
    CharacterError(const config::Error& error)  // NOLINT(google-explicit-constructor)
        : message(error.display()) {}

    std::string display() const { return message; }
    bool operator==(const CharacterError&) const = default;
};

}  // namespace velorin
