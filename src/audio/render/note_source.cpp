/*
 * Turns one placed note into a producer of mono samples with a start frame. The sound is resolved
 * first, then jitter and tempo give the pitch offset and times, and the note becomes either a
 * sampler reader or a synthesised voice. An empty optional means there is nothing to play, which
 * callers skip, while an unexpected value stops the render.
 */
#include "audio/render/note_source.hpp"

#include <cmath>
#include <limits>

#include "audio/sampler/zone.hpp"
#include "audio/synth/envelopes.hpp"
#include "song/expand/groove.hpp"
#include "song/model/random.hpp"

namespace velorin {

// One source sample fills one output frame, so the render compares this count directly with frame
// limits.
std::uint64_t NoteSource::length() const {
    if (const Voice* voice = std::get_if<Voice>(&producer)) return voice->total_samples();
    return std::get<SamplePlayback>(producer).length();
}

std::chrono::nanoseconds voice_length(double seconds) {
    // Written as a negated test so that NaN gives zero too, along with zero and negative times.
    if (!(seconds > 0.0)) return std::chrono::nanoseconds(0);
    const double ns = std::round(seconds * 1e9);
    // Just under the int64 maximum of about 9.223e18; casting a larger double would be undefined
    // behaviour.
    if (ns >= 9.2e18) return std::chrono::nanoseconds::max();
    return std::chrono::nanoseconds(static_cast<std::int64_t>(ns));
}

// Note starts, loop lengths and the song length all pass through this one conversion, so they
// round alike.
std::uint64_t frame_at(double seconds) {
    return seconds_to_samples(seconds);
}

[[nodiscard]] std::expected<std::optional<NoteSource>, PlayerError> prepare_note(
    const PrepareContext& context, const PlacedNote& placed) {
    const Note& note = placed.note;
    auto resolved = context.sounds.get(note.sound);
    if (!resolved) return std::unexpected(std::move(resolved.error()));
    const ResolvedSound& entry = **resolved;
    const Sound& sound = entry.sound;
    if (sound.voice.active()) return std::unexpected(PlayerError::voice_sound(note.sound));
    if (sound.has_graph()) return std::unexpected(PlayerError::graph_sound(note.sound));

    // The key comes from the note itself, so the planning pass and the render pass, which both
    // prepare the note, ask for the same jitter.
    const JitterOffsets jitter =
        sound_jitter(sound.detune, sound.vol_jitter, note_key(note.sound, note.pitch, note.start));
    const double start_seconds = context.tempo.seconds_at(note.start);
    // The end is converted as a position in the song and the start subtracted, so the span follows
    // the tempo where the note lies.
    const double span_seconds =
        context.tempo.seconds_at(static_cast<double>(note.start) + note.duration()) - start_seconds;
    // The null playback is only a placeholder; both paths that return this source replace the
    // producer first.
    NoteSource source{frame_at(start_seconds), SamplePlayback(nullptr, 0, 0, 1.0, {}, 0.0f),
                      std::nullopt};
    const Tuning& tuning = *placed.tuning;

    if (sound.is_sampler()) {
        const std::optional<std::size_t> zone = choose_zone(sound.zones, note.pitch);
        if (!zone) return std::nullopt;
        auto prepared =
            context.samples.load_zone(sound.zones[*zone], context.sounds.bank(), context.folder);
        if (!prepared) return std::unexpected(std::move(prepared.error()));
        // Step 0 plays the recording at its own speed.
        const double rate = static_cast<double>(tuning.ratio(note.pitch + jitter.pitch)) /
                            static_cast<double>(tuning.ratio(0.0f));
        SamplePlayback reader = sample_note_playback(prepared->samples, prepared->loop, note.clip,
                                                     rate, volume_envelope(note, jitter.volume),
                                                     sound.volume, frame_at(span_seconds));
        if (reader.length() == 0) return std::nullopt;
        source.producer = std::move(reader);
        return source;
    }

    if (sound.harmonics.empty() && sound.noise == 0.0f) return std::nullopt;

    Sound copy = sound;
    if (note.arpeggio && !note.arpeggio->offsets.empty()) copy.arpeggio = *note.arpeggio;
    std::vector<WavePoint> pitch_points =
        frequency_envelope(note, tuning, placed.base_frequency, jitter.pitch);
    std::vector<WavePoint> volume_points = volume_envelope(note, jitter.volume);
    const std::chrono::nanoseconds length = voice_length(span_seconds);
    // Must run before the point lists are moved into the voice below. The key takes the arpeggio
    // from the copy, so a note's own arpeggio keeps it apart from notes using the sound's.
    if (sound.detune == 0.0f && sound.vol_jitter == 0.0f) {
        source.key.emplace(note.sound, length, copy.arpeggio, pitch_points, volume_points);
    }
    source.producer = note_voice(std::move(copy), entry.tables, std::move(pitch_points),
                                 std::move(volume_points), length);
    return source;
}

}  // namespace velorin
