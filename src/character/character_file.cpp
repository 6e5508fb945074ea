/*
 * Turns the text of a character.cfg into a CharacterFile. The text becomes a key map first, then
 * the required names, the optional layout name and the theme colours are taken from it in that
 * order, and the first failure ends the parse. The names and colours are written through tables
 * that pair a key with a pointer into the local result.
 */
#include "character/character_file.hpp"

#include "character/config_file.hpp"
#include "document/config_values.hpp"
#include "document/text.hpp"
#include "io/propagate.hpp"

namespace velorin {

namespace {

[[nodiscard]] std::expected<std::string, CharacterError> required(const ConfigMap& pairs,
                                                                  std::string_view key) {
    const auto found = pairs.find(key);
    // A key that is absent and one whose value is only white space both end up empty here, so they
    // give the same error.
    const std::string_view value = found == pairs.end() ? std::string_view{} : trim(found->second);
    if (value.empty()) return std::unexpected(CharacterError{"missing key " + std::string(key)});
    return std::string(value);
}

}  // namespace

std::expected<CharacterFile, CharacterError> CharacterFile::parse(std::string_view text) {
    VELORIN_TRY(pairs, parse_pairs(text));

    CharacterFile file;
    struct Required {
        std::string_view key;
        std::string* field;
    };
    const Required names[] = {
        {"Character:name", &file.name},
        {"Character:hall", &file.hall},
        {"Character:portrait", &file.portrait},
    };
    for (const Required& entry : names) {
        VELORIN_TRY(value, required(*pairs, entry.key));
        *entry.field = std::move(*value);
    }
    if (const auto found = pairs->find("Character:layout"); found != pairs->end()) {
        const std::string_view value = trim(found->second);
        if (!value.empty()) file.layout = std::string(value);
    }

    struct Colour {
        std::string_view key;
        Color* field;
    };
    const Colour colours[] = {
        {"Theme:note_fill", &file.theme.note_fill},
        {"Theme:note_glow", &file.theme.note_glow},
        {"Theme:spark", &file.theme.spark},
        {"Theme:piano_accent", &file.theme.piano_accent},
    };
    for (const Colour& entry : colours) {
        // The field still holds its Theme default and serves as the fallback, so an absent key
        // writes that default back.
        std::expected<Color, CharacterError> value = color(*pairs, entry.key, *entry.field);
        if (!value)
            return std::unexpected(character_files::at_line(text, entry.key, value.error()));
        *entry.field = *value;
    }
    return file;
}

}  // namespace velorin
