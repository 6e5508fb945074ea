#pragma once
// The gain a levelled song plays at, frame by frame: its loudness gain with
// the render's limiter already folded in. Built before playback, shared and
// immutable; the audio thread only reads it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace velorin {

struct LevelCurve {
    // One gain per `frames_per_node` frames, read with linear interpolation
    // between nodes; null: the song plays at gain 1.
    static constexpr std::size_t frames_per_node = 32;
    std::shared_ptr<const std::vector<float>> nodes;
    // Past the last node (the tails after the song's end).
    float after = 1.0f;

    bool active() const { return nodes != nullptr; }

    // The gain at a frame of the song. Inline: the mix reads it per frame.
    float at(std::uint64_t frame) const {
        const std::vector<float>& n = *nodes;
        const std::uint64_t index = frame / frames_per_node;
        if (index + 1 >= n.size()) return after;
        const auto i = static_cast<std::size_t>(index);
        const float t =
            static_cast<float>(frame % frames_per_node) / static_cast<float>(frames_per_node);
        return n[i] + (n[i + 1] - n[i]) * t;
    }
};

}  // namespace velorin
