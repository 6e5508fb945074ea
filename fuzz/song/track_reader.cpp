// Parses a track document from arbitrary bytes and runs the model's pure
// computations over what it read: nothing may crash, hang or grow without
// bound.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "song/model/tempo.hpp"
#include "song/track/format/track_sections.hpp"

using namespace velorin;

// The computed results are thrown away and no value is checked, so a fault shows only as a crash,
// a hang or a sanitizer report. A refused text still has its error message built before the run
// ends.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto document = parse_track(text);
    if (!document) {
        (void)document.error().display();
        return 0;
    }
    const TrackSections& sections = document->sections;
    for (const auto& entry : sections.layers.entries) {
        for (const Note& note : entry.value.notes) {
            (void)note.duration();
            // The note read is const, so its curve is set back on a copy, which runs both the
            // reading and the setting of the curve.
            Note copy = note;
            copy.set_pitch_curve(note.pitch_curve());
            (void)sample_envelope(note.volume_curve, 0.5f);
        }
        for (const MotifInstance& motif : entry.value.motifs) {
            for (const NoteOverride& change : motif.overrides) {
                // A fresh note for each override keeps one change from building on the one before.
                Note probe;
                probe.length = 1.0f;
                probe.apply_override(change);
            }
        }
    }
    for (const auto& entry : sections.tunings.entries) {
        for (float pitch : {-13.5f, 0.0f, 7.25f, 1e6f}) (void)entry.value.ratio(pitch);
    }
    for (const auto& entry : sections.scales.entries) {
        for (std::int32_t pitch : {-100, -1, 0, 5, 11, 12345}) (void)entry.value.snap(pitch, 12);
    }
    for (const auto& entry : sections.waves.entries) (void)sample_wave(entry.value.points, 64);
    for (const auto& entry : sections.songs.entries) {
        // A song that gives no length is measured over 16, so its tempo still resolves against a
        // definite span.
        const float length = entry.value.length.value_or(16.0f);
        const Tempo tempo = entry.value.tempo.resolve(std::nullopt, length);
        // This may come out infinite or NaN, in which case beat_at gets 0 instead.
        const double seconds = tempo.seconds_at(length);
        (void)tempo.beat_at(std::isfinite(seconds) ? seconds : 0.0);
        (void)tempo.bpm_at(length * 0.5);
    }
    return 0;
}
