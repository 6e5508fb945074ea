#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/difficulty.hpp"

namespace velorin {

// The player's choices, kept in settings.cfg in the save directory.
struct Settings {
    static constexpr float min_volume = 0.0f;
    static constexpr float max_volume = 1.0f;
    static constexpr std::int32_t min_note_offset_ms = -200;
    static constexpr std::int32_t max_note_offset_ms = 200;

    std::string character = "nilo";
    std::string sound;  // piano instrument name; empty means the song's own
    float volume = 1.0f;
    std::int32_t note_offset_ms = 0;
    bool fullscreen = false;
    Difficulty difficulty = Difficulty::normal;

    static Settings defaults() { return Settings{}; }

    // Reads "key value" lines over the defaults. Unknown keys, bad values and
    // empty lines are skipped; a later line wins over an earlier one.
    static Settings parse(std::string_view text);

    // Six "key value" lines in a fixed order.
    std::string serialize() const;

    bool operator==(const Settings&) const = default;
};

}  // namespace velorin
