/*
 * Fills the control block's cells and bounds the per-layer writes: pans are clamped to −1 to 1,
 * cutoffs to at least 0, volumes stored as given.
 */
#include "audio/mixer/shared_mix.hpp"

#include <algorithm>

namespace velorin {

SharedMix::SharedMix(const std::vector<LayerControls>& initial, float master_volume)
    : count_(initial.size()), layers_(std::make_unique<Cells[]>(initial.size())) {
    for (std::size_t i = 0; i < count_; ++i) {
        layers_[i].volume.store(initial[i].volume, std::memory_order_relaxed);
        layers_[i].pan.store(std::clamp(initial[i].pan, -1.0f, 1.0f), std::memory_order_relaxed);
        layers_[i].cutoff.store(std::max(initial[i].cutoff, 0.0f), std::memory_order_relaxed);
    }
    master_.store(master_volume, std::memory_order_relaxed);
}

void SharedMix::set_layer_volume(std::size_t layer, float volume) {
    if (layer < count_) layers_[layer].volume.store(volume, std::memory_order_relaxed);
}

void SharedMix::set_layer_pan(std::size_t layer, float pan) {
    if (layer < count_)
        layers_[layer].pan.store(std::clamp(pan, -1.0f, 1.0f), std::memory_order_relaxed);
}

// The current target doubles as the filter flag, so storing 0 is final for the layer: from 800 a
// write of −5 stores 0, and a later 500 is ignored.
void SharedMix::set_layer_cutoff(std::size_t layer, float cutoff) {
    if (layer >= count_ || !(layers_[layer].cutoff.load(std::memory_order_relaxed) > 0.0f)) return;
    layers_[layer].cutoff.store(std::max(cutoff, 0.0f), std::memory_order_relaxed);
}

}  // namespace velorin
