#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace velorin {

// Changes the length of interleaved audio by `factor` (2 = twice as long)
// without changing its pitch: overlap-add of half-overlapping Hann-shaped
// blocks, each taken from the source position within `search` frames of its
// nominal place that best continues the previous block. A factor that is not
// positive and finite, or input of at most one frame, returns the input.
std::vector<float> stretch(std::span<const float> samples, std::size_t channels, float factor,
                           std::size_t window, std::size_t search);

// The sample loader's settings at 44100 Hz.
inline constexpr std::size_t stretch_window = 1322;
inline constexpr std::size_t stretch_search = 661;

}  // namespace velorin
