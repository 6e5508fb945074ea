#pragma once
// Checks that the chart, the notes the layer render plays and the song length
// describe the same notes: the chart's notes are the rendered notes (chord
// notes merged into the chart's one note) at the same times and top pitches,
// and the song length is the latest end of what the song's layers play.
// Humanize moves only the sound, so it is taken out of the program first.
// Shared by the agreement test and its fuzz target.
#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/render/document_bank.hpp"
#include "audio/render/layer_notes.hpp"
#include "game/chart/build.hpp"
#include "song/track/multisong/program.hpp"

namespace velorin::testing {

// A beat and pitch of the chart before lanes and times.
struct BeatPitch {
    float beat = 0;
    float pitch = 0;
};

// The rendered notes merged as the chart merges its notes: ordered by beat,
// a note within 0.001 beats of the last kept one merges into it (the higher
// pitch wins, a NaN never does).
inline std::vector<BeatPitch> merged(const std::vector<PlacedNote>& notes) {
    const auto key = [](float value) {
        const auto bits = std::bit_cast<std::int32_t>(value);
        return bits ^ ((bits >> 31) & 0x7fffffff);
    };
    std::vector<BeatPitch> sorted;
    for (const PlacedNote& p : notes) sorted.push_back({p.note.start, p.note.pitch});
    std::stable_sort(sorted.begin(), sorted.end(), [&](const BeatPitch& a, const BeatPitch& b) {
        return key(a.beat) < key(b.beat);
    });
    std::vector<BeatPitch> kept;
    for (const BeatPitch& note : sorted) {
        if (!kept.empty() && std::fabs(note.beat - kept.back().beat) < 0.001f) {
            if (!std::isnan(note.pitch) &&
                (std::isnan(kept.back().pitch) || note.pitch > kept.back().pitch)) {
                kept.back().pitch = note.pitch;
            }
            continue;
        }
        kept.push_back(note);
    }
    return kept;
}

inline SongProgram without_humanize(SongProgram program) {
    for (auto& entry : program.document.sections.layers.entries) entry.value.humanize.reset();
    return program;
}

// The magnitude below which two ends computed in another order of float
// additions count as equal.
inline float length_tolerance(const SongProgram& program, const std::vector<PlacedNote>& notes) {
    float scale = 1;
    const auto grow = [&](float value) {
        if (std::isfinite(value)) scale = std::max(scale, std::fabs(value));
    };
    for (const PlacedNote& p : notes) {
        grow(p.note.start);
        grow(p.note.duration());
    }
    for (const auto& entry : program.document.sections.layers.entries) {
        for (const SubtrackInstance& placed : entry.value.subtracks) grow(placed.start);
        for (const MotifInstance& placed : entry.value.motifs) grow(placed.start);
    }
    return scale * 1e-3f;
}

// Empty when they agree; otherwise what differs.
inline std::string expansion_disagreement(const SongProgram& original) {
    const SongProgram program = without_humanize(original);
    const DocumentBank bank(program);
    const Song* song = program.resolve_song(program.entry);
    if (!song) return {};

    // The song length is the latest end of what its layers play.
    if (!song->length) {
        std::vector<PlacedNote> all;
        for (const std::string& name : song->layers) {
            const Layer* layer = bank.find_layer(name);
            if (!layer) continue;
            auto notes = layer_notes(bank, *layer);
            if (notes) all.insert(all.end(), notes->begin(), notes->end());
        }
        float end = 0;
        for (const PlacedNote& p : all) {
            const float note_end = p.note.start + p.note.duration();
            if (note_end > end) end = note_end;
        }
        const float length = program.song_length(program.entry).value_or(-1);
        const bool same = std::isinf(end)
                              ? length == end
                              : std::fabs(length - end) <= length_tolerance(program, all);
        if (!same) return fmt::format("song length {} but the layers play until {}", length, end);
    }

    const Layer* lead = bank.find_layer(chart_layer);
    if (!lead) return {};
    auto notes = layer_notes(bank, *lead);
    auto chart = chart_from_program(program, "t");
    if (!notes) {
        if (chart)
            return fmt::format("the render fails ({}) but the chart has {} notes",
                               notes.error().display(), chart->notes.size());
        return {};
    }
    auto timing = entry_timing(program);
    if (!timing) return {};
    if (!chart)
        return fmt::format("the render plays {} notes but the chart fails: {}", notes->size(),
                           chart.error().display());

    const std::vector<BeatPitch> sounded = merged(*notes);
    if (sounded.size() != chart->notes.size()) {
        return fmt::format("the chart has {} notes, the render plays {} starts",
                           chart->notes.size(), sounded.size());
    }
    for (std::size_t i = 0; i < sounded.size(); ++i) {
        const float time = static_cast<float>(timing->tempo.seconds_at(sounded[i].beat));
        const ChartNote& charted = chart->notes[i];
        const bool same_time =
            time == charted.time || (std::isnan(time) && std::isnan(charted.time));
        // A chord of offsets that are not numbers sounds no pitch the chart could take.
        const bool same_pitch = std::isnan(sounded[i].pitch) || sounded[i].pitch == charted.pitch;
        if (!same_time || !same_pitch) {
            return fmt::format("note {}: charted at {} s pitch {}, rendered at {} s pitch {}", i,
                               charted.time, charted.pitch, time, sounded[i].pitch);
        }
    }
    return {};
}

}  // namespace velorin::testing
