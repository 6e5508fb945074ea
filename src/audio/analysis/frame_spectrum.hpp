#pragma once
// Magnitude spectra of the Hann-windowed analysis frames of a recording.
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace velorin::recording {

// Analysis frames: 2048 samples each, one every 512 samples; only frames that
// fit entirely inside the recording are taken.
inline constexpr std::size_t frame_size = 2048;
inline constexpr std::size_t frame_hop = 512;
// Bins 0 .. 1023 of each spectrum are used (the Nyquist bin is left out).
inline constexpr std::size_t spectrum_bins = frame_size / 2;

// How many whole frames `samples` samples hold.
std::size_t frame_count(std::size_t samples);

// One real forward FFT plan with its buffers; not shared between threads.
class FrameSpectrum {
  public:
    FrameSpectrum();
    ~FrameSpectrum();
    FrameSpectrum(const FrameSpectrum&) = delete;
    FrameSpectrum& operator=(const FrameSpectrum&) = delete;

    // The unscaled magnitudes of bins 0 .. 1023 of frame `frame`, which must
    // fit inside `samples`. Valid until the next call.
    std::span<const float> magnitudes(std::span<const float> samples, std::size_t frame);

  private:
    struct Plan;
    std::unique_ptr<Plan> plan_;
    std::vector<float> window_;
    std::vector<float> input_;
    std::vector<float> magnitudes_;
};

}  // namespace velorin::recording
