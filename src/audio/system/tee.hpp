#pragma once
// The last step of the output: the output mixer's sum times the smoothed
// master gain, copied to the capture while it records.
#include <atomic>
#include <span>

#include "audio/system/mix_capture.hpp"
#include "audio/system/output_mixer.hpp"

namespace velorin {

class Tee {
  public:
    explicit Tee(OutputMixer& mixer) : mixer_(mixer) {}

    // Game thread: ignores values that are not finite; stores max(v, 0).
    void set_master_volume(float volume);
    float master_volume() const { return target_.load(std::memory_order_relaxed); }
    MixCapture& capture() { return capture_; }

    // Audio thread: one output block, interleaved stereo.
    void fill(std::span<float> out);

  private:
    OutputMixer& mixer_;
    std::atomic<float> target_{1.0f};  // written by the game thread, read by the audio thread
    float gain_ = 1.0f;                // the smoothed gain, audio thread only
    MixCapture capture_;
};

}  // namespace velorin
