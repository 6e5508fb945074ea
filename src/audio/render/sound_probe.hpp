#pragma once
// How loud a built-in sound plays: the integrated loudness of one reference
// phrase rendered as a song. The MIDI conversion's loudness table is made of
// these readings (`velorin-track sound-table`) and checked against them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velorin {

// Velocity 100 as the conversion writes it: round(100/127·100)/100.
inline constexpr float reference_phrase_volume = 0.79f;

// The phrase as a track document at 120 bpm and the volume of velocity 100:
// eight notes of a second each, up and down an octave from C4 (a drum sound:
// sixteen hits at pitch 0, two a second).
std::string reference_phrase(std::string_view sound, bool percussion);

// Its integrated loudness in LUFS; nothing when the phrase does not render
// or is silent.
std::optional<double> reference_phrase_loudness(std::string_view sound, bool percussion);

// Every sound the built-in banks define (those `std:instruments` imports and
// the soft kit), in bank order.
std::vector<std::string> builtin_bank_sounds();

}  // namespace velorin
