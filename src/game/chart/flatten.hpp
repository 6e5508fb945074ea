#pragma once
// Expanding a layer into the notes it plays: its own notes, its motif
// placements and its subtracks, with the placements' overrides and the
// layer's groove.
#include <cstddef>
#include <expected>
#include <string>
#include <vector>

namespace velorin {

struct Layer;
struct NoteOverride;
struct PlacementTrim;
struct SongProgram;

// One placed note: start and duration in beats of the entry song, and pitch.
struct Tone {
    float beat = 0;
    float duration = 0;
    float pitch = 0;
};

// The override context of the placement that put a layer or motif in place.
struct PlacementContext {
    const std::vector<NoteOverride>* overrides = nullptr;
    const PlacementTrim* trim = nullptr;
};

// Bounds the notes one chart may expand into, so that placements that fan out
// (a layer placing a layer twice, which places another twice, …) stay bounded.
inline constexpr std::size_t max_placed_notes = 2000000;

// Appends the tones of `layer` shifted by the offsets to `out`. `stack` holds
// the names of the subtracks being expanded (a layer reaching itself fails).
std::expected<void, std::string> flatten(const SongProgram& program, const Layer& layer, float beat_offset,
                                         float pitch_offset, PlacementContext context,
                                         std::vector<std::string>& stack, std::vector<Tone>& out);

// The groove of a layer (amount d, period e in beats) applied to one beat.
float groove_beat(float beat, float amount, float period);

}  // namespace velorin
