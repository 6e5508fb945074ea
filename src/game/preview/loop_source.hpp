#pragma once
// A preview as the mixer plays it: a rendered excerpt looped until it is
// told to stop, when it fades out over 40 ms and ends. The excerpt is an
// immutable buffer made before it is handed over; the game thread steers the
// source through atomics only.
#include <atomic>
#include <memory>
#include <vector>

#include "audio/mixer/source.hpp"

namespace velorin::preview {

// What the game thread and the audio thread share of a playing preview.
struct LoopControl {
    std::atomic<bool> stop{false};
    std::atomic<float> gain{1.0f};
    std::atomic<bool> ended{false};  // set by the audio thread
};

class LoopSource : public Source {
  public:
    static constexpr float stop_seconds = 0.04f;

    // `clip`: interleaved stereo at `rate` frames per second, not empty.
    LoopSource(std::shared_ptr<const std::vector<float>> clip, unsigned rate,
               std::shared_ptr<LoopControl> control);

    std::size_t fill(std::span<float> out) override;
    unsigned rate() const override { return rate_; }
    unsigned channels() const override { return 2; }

  private:
    std::shared_ptr<const std::vector<float>> clip_;
    std::shared_ptr<LoopControl> control_;
    unsigned rate_;
    std::size_t at_ = 0;     // the next frame of the clip
    float stopping_ = 1.0f;  // the stop's fade, from 1 down to 0
    bool ended_ = false;
};

}  // namespace velorin::preview
