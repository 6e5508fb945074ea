#pragma once
// How loud each built-in sound is, so that the MIDI conversion can balance
// them: the integrated loudness of a reference phrase played at velocity
// 100, measured by `velorin-track sound-table` into sound_loudness_table.cpp.
#include <optional>
#include <span>
#include <string_view>

namespace velorin {

struct SoundLoudness {
    std::string_view sound;
    float lufs = 0.0f;
};

// The generated table, one row per built-in sound.
std::span<const SoundLoudness> sound_loudness_table();

// The sound's row, if it has one.
std::optional<float> sound_loudness(std::string_view sound);

// The sounds of the drum banks (and the taiko): a layer of nothing else is
// percussion, and the conversion balances them as one kit.
bool is_drum_sound(std::string_view sound);

// The sound the others are balanced to.
inline constexpr std::string_view kBalanceReference = "piano";

// Drums sound this much louder than the reference at equal velocity (and
// hi-hats and rims keep their place in the kit below the kick and snare):
// where General MIDI players put a kit against the other instruments.
inline constexpr float kDrumKitOffsetDb = -10.0f;

// The factor that brings a sound's reference phrase to the loudness of the
// reference sound's (the kit by its kick and snare, plus the kit offset);
// 1 for a sound the table does not know. Kept within 1/32..32.
float sound_balance(std::string_view sound);

}  // namespace velorin
