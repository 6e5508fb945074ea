#pragma once
// Expanding a layer into the notes it plays: its own notes, its motif
// placements and its subtracks, with the placements' overrides, trims,
// transpositions and scale snapping, and each layer's groove.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace velorin {

struct Layer;
struct NoteOverride;
struct PlacementTrim;
struct SongProgram;

// One placed note: start and duration in beats, and pitch in steps.
struct Tone {
    float beat = 0;
    float duration = 0;
    float pitch = 0;            // the note's own pitch (after snapping)
    float chord_top = 0;        // the largest chord offset (0 without a chord)
    std::int32_t period = 12;   // steps per period of the note's tuning
};

// The override context of the placement that put a layer or motif in place.
struct PlacementContext {
    const std::vector<NoteOverride>* overrides = nullptr;
    const PlacementTrim* trim = nullptr;
};

// Bounds the notes one chart may expand into, so that placements that fan out
// (a layer placing a layer twice, which places another twice, …) stay bounded.
inline constexpr std::size_t max_placed_notes = 2000000;
// Bounds the work of moving notes up through nested placements.
inline constexpr std::size_t max_expansion_work = 4 * max_placed_notes;
// Subtracks nested deeper than this fail (the song could not be played either),
// so that a long chain of layers cannot exhaust the stack.
inline constexpr std::size_t max_subtrack_depth = 256;

struct FlattenState {
    std::vector<std::string> stack;  // the layers being expanded (a layer reaching itself fails)
    std::size_t placed = 0;          // notes placed so far, at every level
    std::size_t work = 0;            // notes placed or moved up a level
};

// Appends the tones of `layer` to `out`, in the layer's own beats and steps.
std::expected<void, std::string> flatten(const SongProgram& program, const Layer& layer, PlacementContext context,
                                         FlattenState& state, std::vector<Tone>& out);

// The tones of the layer named `name` at the top of a chart; each tone's pitch
// is the highest pitch it sounds (its chord's top note).
std::expected<std::vector<Tone>, std::string> layer_tones(const SongProgram& program, const Layer& layer,
                                                          std::string_view name);

// Repeats the tones of a looping layer over a song of `song_length` beats: the
// first pass up to the loop length (each tone cut at the loop's end), then the
// part after the skip again and again, cut at the song's end.
std::expected<void, std::string> unroll_tones(std::vector<Tone>& tones, float loop_length, float skip,
                                              float song_length);

// The groove of a layer (amount d, period e in beats) applied to one beat.
float groove_beat(float beat, float amount, float period);

}  // namespace velorin
