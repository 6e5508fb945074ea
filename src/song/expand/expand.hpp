#pragma once
// The one expansion of a layer into the notes it plays, shared by the chart,
// the layer renderer and the song length, so that what is charted, what
// sounds and how long the song lasts describe the same notes.
//
// The rules:
// - Order: a layer plays its own notes, then the notes of its motif
//   placements (in placement order, each motif's notes in order), then the
//   notes of its subtrack placements (in placement order, each the whole
//   expansion of the placed layer).
// - Trims and overrides count the notes of the placed material: a motif
//   placement counts the motif's notes; a subtrack placement counts the notes
//   the placed layer plays, in the order above (own notes, motif notes, then
//   its own subtracks' notes, after their trims and skips). A trim keeps the
//   run from .. from + count - 1 of them; the first override given for an
//   index applies to that note (a skip drops it) before the placement moves it.
// - A placement adds its start to the notes' beats and its transposition to
//   their pitches; a motif placement naming a sound replaces their sound.
// - Tuning: the innermost placement on a note's way up that names a tuning,
//   else the tuning of the layer that owns the note (for motif notes, the
//   layer that places the motif), else twelve-tone equal temperament. The
//   base frequency is the owning layer's root.
// - Snapping: the innermost placement that names a scale snaps the note's
//   final pitch (every transposition added) and each pitch-curve point to a
//   whole step of the scale, the period being its tuning's step count.
// - Groove: a layer's swing moves the notes it places at its own level (its
//   own and its motifs' notes) at their song beats, the offsets of every
//   placement around it included; notes of its subtracks are moved by their
//   own layer's swing only. Humanize moves only the sound: the expansion
//   records it on each note and the renderer applies it, so the chart stays
//   on the grid.
// - Chords stay on the note (`sounding_notes` splits them for playback; the
//   chart plays the highest of them). Every chord note counts towards
//   `max_placed_notes`.
// - A subtrack that is already being expanded fails with "cyclic subtrack"
//   naming it (the top layer is not on that stack: Lead placing A placing
//   Lead is reported at A); unknown motifs, layers, tunings and scales fail
//   by name.
#include <expected>
#include <span>
#include <vector>

#include "song/expand/expand_error.hpp"
#include "song/expand/placed_note.hpp"
#include "song/expand/program_index.hpp"

namespace velorin {

// Every note `layer` plays, in the order above, with swing applied and
// humanize recorded.
[[nodiscard]] std::expected<std::vector<PlacedNote>, ExpandError> expand_layer(
    const ProgramIndex& index, const Layer& layer);

// The notes as they sound: a note with chord offsets becomes one note per
// offset (pitch + offset) in its place.
std::vector<PlacedNote> sounding_notes(std::vector<PlacedNote> notes);

// The highest pitch a note sounds: its pitch plus its largest chord offset
// (offsets that are not numbers ignored), its pitch without a chord.
float top_pitch(const Note& note);

// The latest end (start + duration, in swung song beats) of the notes the
// layers play together, 0 without notes. It walks the same expansion without
// building the notes, and measures placements of motifs in logarithmic time
// where no trim or override around them needs their notes one by one. A layer
// whose expansion fails plays nothing and adds nothing.
float layers_end(const ProgramIndex& index, std::span<const Layer* const> layers);

}  // namespace velorin
