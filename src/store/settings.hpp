#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/difficulty.hpp"

namespace velorin {

// What the piano mode's on-screen keys are labelled with.
enum class KeyLabels : std::uint8_t { letters, notes, off };
// Which computer keys play the piano: today's zig-zag, or two rows laid out
// like a piano's white and black keys.
enum class KeyboardLayout : std::uint8_t { zigzag, rows };
// How much of the Lead layer the backing keeps in piano mode.
enum class MelodyInBacking : std::uint8_t { off, quiet, on };
// What a judged hit that is not Perfect says about its timing.
enum class HitTiming : std::uint8_t { off, early_late, milliseconds };

// The player's choices, kept in settings.cfg in the save directory.
struct Settings {
    static constexpr float min_volume = 0.0f;
    static constexpr float max_volume = 1.0f;
    static constexpr std::int32_t min_note_offset_ms = -200;
    static constexpr std::int32_t max_note_offset_ms = 200;
    static constexpr float min_note_speed = 0.5f;
    static constexpr float max_note_speed = 3.0f;
    // The keys of the four lanes, then Pause's, by their key names.
    static constexpr std::size_t bound_keys = 5;
    static constexpr std::array<std::string_view, bound_keys> default_keys{"KeyD", "KeyF", "KeyJ",
                                                                           "KeyK", "Escape"};

    std::string character = "nilo";
    std::string sound;  // piano instrument name; empty means the song's own
    float volume = 1.0f;
    std::int32_t note_offset_ms = 0;
    bool fullscreen = false;
    Difficulty difficulty = Difficulty::normal;
    KeyLabels key_labels = KeyLabels::letters;
    KeyboardLayout keyboard_layout = KeyboardLayout::zigzag;
    MelodyInBacking melody_in_backing = MelodyInBacking::off;
    bool wait_for_keys = false;
    // Seconds a note takes from the track's far end to the strike line; 0
    // follows the game's configured fall time.
    float note_speed = 0;
    HitTiming hit_timing = HitTiming::early_late;
    // Moves where notes are drawn (not when they are judged) for the display's lag.
    std::int32_t visual_offset_ms = 0;
    std::array<std::string, bound_keys> keys{
        std::string(default_keys[0]), std::string(default_keys[1]), std::string(default_keys[2]),
        std::string(default_keys[3]), std::string(default_keys[4])};

    static Settings defaults() { return Settings{}; }

    // Reads "key value" lines over the defaults. Unknown keys, bad values and
    // empty lines are skipped; a later line wins over an earlier one.
    static Settings parse(std::string_view text);

    // "key value" lines in a fixed order; note_speed only when it is set.
    std::string serialize() const;

    bool operator==(const Settings&) const = default;
};

}  // namespace velorin
