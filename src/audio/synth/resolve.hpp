#pragma once

#include <expected>
#include <span>
#include <string_view>
#include <utility>

#include "audio/player_error.hpp"
#include "audio/synth/sound_bank.hpp"
#include "audio/synth/voice.hpp"
#include "audio/synth/wavetable.hpp"
#include "song/model/sound.hpp"

namespace velorin {

// The document's sound of that name; otherwise the default instrument of a
// standard waveform name; otherwise "unknown sound '{}'".
[[nodiscard]] std::expected<Sound, PlayerError> resolve_sound(const SoundBank& bank,
                                                              std::string_view name);

// A drawn wave of that name first, then a built-in waveform, else
// "unknown wave '{}'".
[[nodiscard]] std::expected<Wavetable, PlayerError> resolve_table(const SoundBank& bank,
                                                                  std::string_view name);

// As resolve_table, with "sine" for an empty name.
[[nodiscard]] std::expected<Wavetable, PlayerError> resolve_lfo_table(const SoundBank& bank,
                                                                      std::string_view name);

// One table per harmonic, in order: a pulse table for a harmonic with duty
// above 0, otherwise its waveform's table.
[[nodiscard]] std::expected<WavetableList, PlayerError> resolve_waves(
    const SoundBank& bank, std::span<const Harmonic> harmonics);

// The vibrato table when vibrato depth > 0, the tremolo table when tremolo
// depth > 0; the others stay empty.
[[nodiscard]] std::expected<LfoTables, PlayerError> lfo_tables(const SoundBank& bank,
                                                               const Sound& sound);

// Everything a sound's voices read from tables, built once per sound and
// shared by all its voices of a render.
struct VoiceTables {
    WavetableList harmonics;
    LfoTables lfo;
};
[[nodiscard]] std::expected<VoiceTables, PlayerError> voice_tables(const SoundBank& bank,
                                                                   const Sound& sound);

// A one-shot voice of a sound with its tables attached.
Voice note_voice(Sound sound, const VoiceTables& tables, std::vector<WavePoint> pitch_points,
                 std::vector<WavePoint> volume_points, std::chrono::nanoseconds duration);

// The held voice of live play: `pitch` semitones above 440 Hz, no jitter, with
// the sound's harmonic and LFO tables attached. Voice (sung) and graph sounds
// cannot be synthesised and fail with their messages; a sampler sound has no
// harmonics and sounds silent.
[[nodiscard]] std::expected<std::pair<Voice, VoiceHandle>, PlayerError> sound_sustained(
    const SoundBank& bank, std::string_view name, float pitch);

}  // namespace velorin
