/*
 * Reduces a layer's expanded notes to start, duration and top pitch, and repeats such tones to
 * fill a song. Unrolling builds its result apart from the input and replaces the caller's tones
 * only at the end, so a failure leaves them as they were.
 */
#include "game/chart/tones.hpp"

#include <algorithm>
#include <cstdint>

#include "song/expand/expand.hpp"

namespace velorin {

std::string too_many_unrolled() {
    return "the chart places more than " + std::to_string(max_unrolled_notes) + " notes";
}

[[nodiscard]] std::expected<std::vector<ChartTone>, GameError> layer_tones(
    const ProgramIndex& index, const Layer& layer) {
    auto placed = expand_layer(index, layer);
    if (!placed) return std::unexpected(GameError{placed.error().chart_display()});
    std::vector<ChartTone> tones;
    tones.reserve(placed->size());
    for (const PlacedNote& note : *placed) {
        tones.push_back(ChartTone{note.note.start, note.note.duration(), top_pitch(note.note)});
    }
    return tones;
}

[[nodiscard]] std::expected<void, GameError> unroll_tones(std::vector<ChartTone>& tones,
                                                          float loop_length, float skip,
                                                          float song_length) {
    // Absorbs float rounding, so a tone that lands on the loop's or the song's end is not taken as
    // starting just before it.
    constexpr float margin = 0.0001f;
    const float length = loop_length;
    // Clamping needs a loop length of at least zero, and keeps the repeated part from being
    // negative.
    const float start = std::clamp(skip, 0.0f, length);
    const float repeat = length - start;
    const float end = song_length - margin;
    std::vector<ChartTone> first;
    for (const ChartTone& tone : tones) {
        if (!(tone.beat < length - margin)) continue;
        ChartTone kept = tone;
        kept.duration = std::clamp(length - tone.beat, 0.0f, tone.duration);
        first.push_back(kept);
    }
    std::vector<ChartTone> out = first;
    const bool repeats = std::any_of(first.begin(), first.end(), [&](const ChartTone& tone) {
        return tone.beat >= start - margin;
    });
    // Without a tone in the repeated part the passes would add nothing, and a part of almost no
    // length would barely move the offset forward.
    if (repeat > margin && repeats) {
        for (std::uint64_t k = 0;; ++k) {
            // With a loop of 8, a skip of 2 and a song of 20 beats, passes start at 8 and 14. A
            // tone at beat 3 returns at 9 and 15; one at beat 1 lies in the skip and is not
            // repeated.
            const float offset = length + static_cast<float>(k) * repeat;
            if (!(offset < end)) break;
            for (const ChartTone& tone : first) {
                if (!(tone.beat >= start - margin) || !(tone.beat + offset - start < end)) continue;
                if (out.size() >= max_unrolled_notes)
                    return std::unexpected(GameError{too_many_unrolled()});
                ChartTone copy = tone;
                copy.beat = tone.beat + offset - start;
                out.push_back(copy);
            }
        }
    }
    tones = std::move(out);
    return {};
}

}  // namespace velorin
