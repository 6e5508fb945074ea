#pragma once
// Expansion of a layer into the flat list of notes it plays: its own notes,
// its motif placements and its subtrack placements (recursively), with trims,
// overrides, transposition, tunings, scale snapping, swing, humanize and
// chords applied.
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <vector>

#include "audio/error/player_error.hpp"
#include "audio/render/document_bank.hpp"
#include "audio/render/placed_note.hpp"
#include "song/note/layer.hpp"

namespace velorin {

// A layer may place at most this many notes (after every placement and
// chord is expanded), and subtracks may nest at most this deep: far beyond
// any written song, they stop placements that multiply each other from
// exhausting memory or the stack.
inline constexpr std::size_t max_placed_notes = std::size_t{1} << 20;  // 1,048,576
inline constexpr std::size_t max_subtrack_depth = 256;
// Notes copied in total while expanding one layer, counting material that a
// trim later drops: bounds the time and memory of the expansion itself.
inline constexpr std::size_t max_expansion_work = 4 * max_placed_notes;

// 32-bit FNV-1a (offset basis 0x811c9dc5, prime 16777619).
std::uint32_t fnv1a(std::string_view text);
// Swaps the two 16-bit halves.
constexpr std::uint32_t rotate16(std::uint32_t x) { return (x << 16) | (x >> 16); }

// The seed of a note's random offsets: fnv1a(sound) ^ rotate16(bits of the
// pitch) ^ bits of the start. Humanize adds its own seed and salt on top.
std::uint32_t note_key(std::string_view sound, float pitch, float start);

// The swung position of a beat: within each pair of grid cells the first
// cell is stretched by (1 + amount) and the second squeezed by (1 - amount).
float swing_beat(float beat, const Swing& swing);

// Moves a note's start and end by the swing and scales its length (and
// every pitch-curve segment) to the swung span.
void apply_swing(Note& note, const Swing& swing);

// Offsets a note's start (never below 0) and scales its volume by the
// humanize spread; `start_before_swing` is the start that seeds the offsets.
void apply_humanize(Note& note, const Humanize& humanize, float start_before_swing);

// The whole expansion of a layer, in layer order: own notes, motif notes,
// subtrack notes; chord notes follow their note. A placement's trim and
// overrides count the placed layer's (or motif's) own notes, and swing works
// on song beats, as the chart does, so that what plays lines up with what is
// charted. Fails with the first unknown motif, layer, tuning or scale, or
// with "cyclic subtrack '{}'".
std::expected<std::vector<PlacedNote>, PlayerError> flatten_layer(const DocumentBank& bank,
                                                                  const Layer& layer);

// The state of one expansion: the layers being expanded, outermost first,
// and the notes copied so far.
struct FlattenState {
  std::vector<const Layer*> path;
  std::size_t work = 0;
};

// What a placement does to the notes it takes. Positions are absolute: the
// placement's start already includes the starts of the placements around it,
// and its transposition theirs.
struct Placement {
  float start = 0.0f;
  float transpose = 0.0f;
  std::string_view sound;              // replaces the notes' sound when not empty
  const Tuning* tuning = nullptr;      // the notes' tuning; never null
  float base_frequency = 440.0f;       // Hz of step 0
  const Scale* snap = nullptr;         // snaps pitches when set
  std::span<const NoteOverride> overrides;
  const PlacementTrim* trim = nullptr;
};

// Takes the notes a placement keeps (trim, skips and overrides by note
// index), moves them by the placement and appends them to `out`.
std::expected<void, PlayerError> push_placed_notes(std::span<const Note> notes, const Placement& placement,
                                                   FlattenState& state, std::vector<PlacedNote>& out);

// Appends what `layer` plays when placed by `placement` (the top layer has
// a placement at 0 with no overrides): its own notes, then its motifs (both
// moved by its swing and humanize), then its subtracks. `state.path` ends
// with `layer`. A placement's tuning and snap reach every note inside it
// unless a placement further in names its own.
std::expected<void, PlayerError> flatten_into(const DocumentBank& bank, const Layer& layer,
                                              const Placement& placement, FlattenState& state,
                                              std::vector<PlacedNote>& out);

}  // namespace velorin
