#pragma once
// How long a song runs when it states no length: the latest note end of its
// layers, looking through motif and subtrack placements.
#include <optional>
#include <span>
#include <string_view>

#include "song/track/multisong/program.hpp"

namespace velorin {

// The latest end (start + duration, in beats) of every note a layer plays,
// 0 for a layer without notes. Placement cycles are cut where a layer would
// reach itself again (expanding such a layer for playback fails later).
float layer_end(const SongProgram& program, const Layer& layer);

// The latest end over several layers, in one walk: material that more than
// one of them places is measured once.
float layers_end(const SongProgram& program, std::span<const Layer* const> layers);

}  // namespace velorin
