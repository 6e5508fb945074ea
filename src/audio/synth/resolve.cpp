/*
 * Turns the names in a sound into the data a voice plays. Each lookup asks the document's bank
 * first, then the built-ins, and ends in an error that names the missing entry. resolve_waves and
 * lfo_tables both go through resolve_table, voice_tables joins their results, and note_voice or
 * sound_sustained attaches them to a voice. The first error stops the work and is handed up
 * unchanged, so a caller never gets a partly filled set of tables.
 */
#include "audio/synth/resolve.hpp"

#include "song/model/tuning.hpp"

namespace velorin {

[[nodiscard]] std::expected<Sound, PlayerError> resolve_sound(const SoundBank& bank,
                                                              std::string_view name) {
    // The bank keeps its sound; the caller gets a copy it may change or move from.
    if (const Sound* sound = bank.find_sound(name)) return *sound;
    if (std::optional<Sound> sound = default_instrument(name)) return *std::move(sound);
    return std::unexpected(PlayerError::unknown_sound(std::string(name)));
}

[[nodiscard]] std::expected<Wavetable, PlayerError> resolve_table(const SoundBank& bank,
                                                                  std::string_view name) {
    // A drawn wave hides a built-in of the same name, so a document that draws its own "sine"
    // changes the harmonics and LFOs that ask for it.
    if (const std::vector<WavePoint>* wave = bank.find_wave(name)) return drawn_wavetable(*wave);
    if (std::optional<Wavetable> table = builtin_wavetable(name)) return *std::move(table);
    return std::unexpected(PlayerError::unknown_wave(std::string(name)));
}

[[nodiscard]] std::expected<Wavetable, PlayerError> resolve_lfo_table(const SoundBank& bank,
                                                                      std::string_view name) {
    return resolve_table(bank, name.empty() ? std::string_view("sine") : name);
}

[[nodiscard]] std::expected<WavetableList, PlayerError> resolve_waves(
    const SoundBank& bank, std::span<const Harmonic> harmonics) {
    std::vector<Wavetable> tables;
    tables.reserve(harmonics.size());
    for (const Harmonic& h : harmonics) {
        // A positive duty wins over the waveform name, which is then not looked up and cannot
        // fail.
        if (h.duty > 0.0f) {
            tables.push_back(pulse_table(h.duty));
            continue;
        }
        std::expected<Wavetable, PlayerError> table = resolve_table(bank, h.waveform);
        // Skipping a harmonic here would shift the later tables, and Voice pairs table k with
        // harmonic k.
        if (!table) return std::unexpected(std::move(table.error()));
        tables.push_back(*std::move(table));
    }
    return std::make_shared<const std::vector<Wavetable>>(std::move(tables));
}

[[nodiscard]] std::expected<LfoTables, PlayerError> lfo_tables(const SoundBank& bank,
                                                               const Sound& sound) {
    LfoTables lfo;
    // At depth 0 the shape name is not looked up, so an unknown name there does not fail the
    // sound.
    if (sound.vibrato.depth > 0.0f) {
        auto table = resolve_lfo_table(bank, sound.vibrato.shape);
        if (!table) return std::unexpected(std::move(table.error()));
        lfo.vibrato = std::make_shared<const Wavetable>(*std::move(table));
    }
    if (sound.tremolo.depth > 0.0f) {
        auto table = resolve_lfo_table(bank, sound.tremolo.shape);
        if (!table) return std::unexpected(std::move(table.error()));
        lfo.tremolo = std::make_shared<const Wavetable>(*std::move(table));
    }
    return lfo;
}

[[nodiscard]] std::expected<VoiceTables, PlayerError> voice_tables(const SoundBank& bank,
                                                                   const Sound& sound) {
    auto harmonics = resolve_waves(bank, sound.harmonics);
    if (!harmonics) return std::unexpected(std::move(harmonics.error()));
    auto lfo = lfo_tables(bank, sound);
    if (!lfo) return std::unexpected(std::move(lfo.error()));
    return VoiceTables{*std::move(harmonics), *std::move(lfo)};
}

Voice note_voice(Sound sound, const VoiceTables& tables, std::vector<WavePoint> pitch_points,
                 std::vector<WavePoint> volume_points, std::chrono::nanoseconds duration) {
    return Voice::ramped(std::move(sound), std::move(pitch_points), std::move(volume_points),
                         duration)
        .with_tables(tables.harmonics)
        .with_lfo_tables(tables.lfo);
}

[[nodiscard]] std::expected<std::pair<Voice, VoiceHandle>, PlayerError> sound_sustained(
    const SoundBank& bank, std::string_view name, float pitch) {
    std::expected<Sound, PlayerError> sound = resolve_sound(bank, name);
    if (!sound) return std::unexpected(std::move(sound.error()));
    // Both checks come before the tables are built, so such a sound reports its own kind and not a
    // missing wave.
    if (sound->voice.active()) return std::unexpected(PlayerError::voice_sound(std::string(name)));
    if (sound->has_graph()) return std::unexpected(PlayerError::graph_sound(std::string(name)));
    auto tables = voice_tables(bank, *sound);
    if (!tables) return std::unexpected(std::move(tables.error()));
    static const Tuning twelve_tone = Tuning::standard();
    const float frequency = pitch_to_frequency_in(twelve_tone, pitch, 440.0f);
    auto [voice, handle] = Voice::sustained(*std::move(sound), frequency);
    // with_tables and with_lfo_tables are callable only on an rvalue, so the named voice has to be
    // moved into the chain.
    return std::pair{std::move(voice).with_tables(tables->harmonics).with_lfo_tables(tables->lfo),
                     std::move(handle)};
}

}  // namespace velorin
