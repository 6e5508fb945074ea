#pragma once
// Which built-in sound a converted MIDI note plays.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace velorin {

// The 41 sounds that "@import std:instruments" brings into a track.
std::span<const std::string_view> builtin_sound_names();

// The built-in sound whose name equals the text lower-cased (ASCII), if any:
// a track named "Flute" plays the flute sound whatever its program.
std::optional<std::string_view> builtin_sound_for_name(std::string_view name);

// The drum sound of a key on MIDI channel 10.
std::string_view drum_sound(std::uint8_t key);

// The sound of a General MIDI program number (0..127) on the other channels.
std::string_view program_sound(std::uint8_t program);

}  // namespace velorin
