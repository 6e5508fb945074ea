#pragma once
// The notes of a layer as the chart sees them: the shared expansion, each
// note at its swung beat with the highest pitch it sounds.
#include <cstddef>
#include <expected>
#include <string>
#include <vector>

#include "game/game_error.hpp"
#include "song/expand/expand_error.hpp"
#include "song/expand/program_index.hpp"

namespace velorin {

// One placed note: start and duration in song beats, the highest pitch it sounds.
struct ChartTone {
    float beat = 0;
    float duration = 0;
    float pitch = 0;
};

// A looping layer unrolled over its song may yield at most this many notes.
inline constexpr std::size_t max_unrolled_notes = max_placed_notes;
std::string too_many_unrolled();

// The tones of `layer`, in expansion order; errors in the chart's words.
[[nodiscard]] std::expected<std::vector<ChartTone>, GameError> layer_tones(
    const ProgramIndex& index, const Layer& layer);

// Repeats the tones of a looping layer over a song of `song_length` beats: the
// first pass up to the loop length (each tone cut at the loop's end), then the
// part after the skip again and again, cut at the song's end.
[[nodiscard]] std::expected<void, GameError> unroll_tones(std::vector<ChartTone>& tones,
                                                          float loop_length, float skip,
                                                          float song_length);

}  // namespace velorin
