#pragma once
// From a placed note to the sound it makes: a synthesised voice or a sampler
// reader, placed at its start frame.
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <variant>

#include "audio/player_error.hpp"
#include "audio/render/sound_set.hpp"
#include "audio/render/voice_cache.hpp"
#include "audio/sampler/sample_cache.hpp"
#include "audio/sampler/sample_playback.hpp"
#include "audio/synth/voice.hpp"
#include "song/expand/placed_note.hpp"
#include "song/model/tempo.hpp"

namespace velorin {

struct NoteSource {
    std::uint64_t start_frame = 0;
    std::variant<Voice, SamplePlayback> producer;
    // Set for synthesised voices of sounds without detune or volume jitter:
    // bit-identical notes of such sounds sound the same and share one render.
    std::optional<VoiceKey> key;

    // Samples the source produces in total.
    std::uint64_t length() const;
};

// What preparing a note reads: the layer's resolved sounds, its sample
// cache and the folder sample paths are relative to, and the song's tempo.
struct PrepareContext {
    SoundSet& sounds;
    SampleCache& samples;
    const std::filesystem::path& folder;
    const Tempo& tempo;
};

// Seconds as a voice length, rounded to the nanosecond and saturating.
std::chrono::nanoseconds voice_length(double seconds);

// The frame of a time in seconds at 44100 Hz: negative as 0, saturating.
std::uint64_t frame_at(double seconds);

// The source of one note, or nothing for a sound that makes no sound (no
// harmonics, no noise, no zones) or an empty sample window. Fails with the
// sound's resolution errors, the sample loader's errors, and the graph- and
// voice-sound messages.
[[nodiscard]] std::expected<std::optional<NoteSource>, PlayerError> prepare_note(
    const PrepareContext& context, const PlacedNote& placed);

}  // namespace velorin
