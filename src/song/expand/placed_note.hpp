#pragma once
// A note after expansion of motif and subtrack placements: what the chart
// turns into chart notes, the layer renderer into sound, and the song length
// measures.
#include "song/model/layer.hpp"
#include "song/model/note.hpp"
#include "song/model/tuning.hpp"

namespace velorin {

struct PlacedNote {
    // Start in song beats, swung; the chord offsets are kept (see
    // `sounding_notes`).
    Note note;
    // The tuning its pitch steps belong to: owned by the program, or the shared
    // twelve-tone default. Never null.
    const Tuning* tuning = nullptr;
    float base_frequency = 440.0f;  // Hz of step 0 (the owning layer's root)
    // The humanize of the layer that placed the note at its own level; it moves
    // only the sound, so the expansion leaves it to the renderer.
    const Humanize* humanize = nullptr;
    float start_before_swing = 0.0f;  // song beat before the swing: seeds the humanize
};

// Twelve-tone equal temperament, for layers that name no tuning.
const Tuning& default_tuning();

}  // namespace velorin
