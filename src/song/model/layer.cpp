/*
 * Evaluates a layer's parameter bindings and its repeatable humanize offsets.
 */
#include "song/model/layer.hpp"

#include <algorithm>

#include "song/model/random.hpp"

namespace velorin {

float PanBinding::pan_at(float p) const {
    return at0 + (at1 - at0) * std::clamp(p, 0.0f, 1.0f);
}

float CutoffBinding::cutoff_at(float p) const {
    return std::max(1.0f, at0 + (at1 - at0) * std::clamp(p, 0.0f, 1.0f));
}

HumanizeOffsets Humanize::offsets(std::uint32_t key) const {
    const std::uint32_t s = key ^ (seed * 0x9E3779B9u) ^ 0x68756D61u;
    // The second word, 0 or 1, separates the two draws. A time of 0.1 shifts starts by -0.1 up to
    // just under 0.1.
    return {(2.0f * unit(s, 0, 0) - 1.0f) * time, 1.0f + (2.0f * unit(s, 1, 0) - 1.0f) * volume};
}

}  // namespace velorin
