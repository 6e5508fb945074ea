#pragma once
// What every decoder of the engine does with the frames it decodes: check the
// stream's channels and rate, mix each frame down to mono (or keep one
// channel of it) under the length
// limits, then silence non-finite samples and convert to the engine's rate.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "audio/decode/decode.hpp"

struct soxr;

namespace velorin {

// A decoding failure with the library's message made one line (line breaks
// become spaces, a trailing full stop goes).
DecodeError decode_failure(std::string message);

class MonoMix {
  public:
    // Fails for no channels or a rate outside what recordings use.
    // With a sink, the samples go to it as they are mixed (converted to the
    // engine's rate piece by piece) and nothing is held.
    [[nodiscard]] static std::expected<MonoMix, DecodeError> start(
        int channels, int rate, const DecodeLimits& limits, const SampleSink* sink = nullptr);

    int channels() const { return channels_; }
    int rate() const { return rate_; }

    // Reserves room for a frame count a header claims, when the stream's
    // bytes could hold that many frames at one byte a frame (so a tiny stream
    // cannot claim a huge buffer up front) and it is within the limits.
    void reserve(std::size_t claimed_frames, std::size_t stream_bytes);

    // Appends `frames` interleaved frames; fails once the recording passes
    // the length limits.
    [[nodiscard]] std::expected<void, DecodeError> add(const float* interleaved,
                                                       std::size_t frames);

    // The samples at `audio_rate` (none with a sink: the last of them go to it).
    std::vector<float> finish() &&;

    // Samples handed to the sink so far.
    std::uint64_t handed() const { return handed_; }

  private:
    MonoMix(int channels, int rate, std::size_t max_frames, bool hour_bound, double max_seconds)
        : channels_(channels),
          rate_(rate),
          max_frames_(max_frames),
          hour_bound_(hour_bound),
          max_seconds_(max_seconds) {}

    int channels_;
    int rate_;
    std::size_t max_frames_;
    bool hour_bound_;  // the limit in force is the length in seconds
    double max_seconds_;
    void hand(std::span<const float> samples);

    int pick_ = -1;  // the one channel kept, or -1 for all of them averaged
    std::vector<float> mono_;
    std::size_t frames_ = 0;
    const SampleSink* sink_ = nullptr;
    std::uint64_t handed_ = 0;
    std::vector<float> converted_;
    struct ResamplerDeleter {
        void operator()(soxr* resampler) const;
    };
    std::unique_ptr<soxr, ResamplerDeleter> resampler_;
};

}  // namespace velorin
