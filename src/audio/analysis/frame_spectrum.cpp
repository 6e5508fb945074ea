/*
 * Turns one frame of samples at a time into bin magnitudes. The constructor builds the FFT plan
 * and window table once; each call then windows, transforms and measures into the same buffers, so
 * calls on one object must not overlap.
 */
#include "audio/analysis/frame_spectrum.hpp"

#include <kiss_fftr.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace velorin::recording {

struct FrameSpectrum::Plan {
    kiss_fftr_cfg config = nullptr;
    // The real transform of 2048 samples writes 1025 bins, one more than spectrum_bins, so the
    // last needs room though it is never read.
    std::vector<kiss_fft_cpx> output;

    Plan()
        : config(kiss_fftr_alloc(static_cast<int>(frame_size), 0, nullptr, nullptr)),
          output(frame_size / 2 + 1) {
        // Allocation of a few kilobytes only fails when the process is out of memory.
        if (config == nullptr) std::abort();
    }
    ~Plan() { kiss_fftr_free(config); }
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;
};

// The test for short input keeps the unsigned subtraction from wrapping; 3000 samples give 952 /
// 512 + 1 = 2 frames.
std::size_t frame_count(std::size_t samples) {
    return samples < frame_size ? 0 : (samples - frame_size) / frame_hop + 1;
}

FrameSpectrum::FrameSpectrum()
    : plan_(std::make_unique<Plan>()),
      window_(frame_size),
      input_(frame_size),
      magnitudes_(spectrum_bins) {
    for (std::size_t i = 0; i < frame_size; ++i) {
        const double phase =
            2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(frame_size);
        window_[i] = static_cast<float>(0.5 - 0.5 * std::cos(phase));
    }
}

// Defaulted here because unique_ptr can delete Plan only where its definition is known.
FrameSpectrum::~FrameSpectrum() = default;

std::span<const float> FrameSpectrum::magnitudes(std::span<const float> samples,
                                                 std::size_t frame) {
    const float* start = samples.data() + frame * frame_hop;
    for (std::size_t i = 0; i < frame_size; ++i) input_[i] = start[i] * window_[i];
    kiss_fftr(plan_->config, input_.data(), plan_->output.data());
    const kiss_fft_cpx* bins = plan_->output.data();
    float* magnitudes = magnitudes_.data();
    for (std::size_t k = 0; k < spectrum_bins; ++k) {
        magnitudes[k] = std::sqrt(bins[k].r * bins[k].r + bins[k].i * bins[k].i);
    }
    return magnitudes_;
}

}  // namespace velorin::recording
