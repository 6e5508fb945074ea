#pragma once

#include <atomic>
#include <memory>

namespace velorin {

// The game thread's grip on a held voice: three single-value cells that the
// voice reads every sample. Copies share the same cells; they stay valid as
// long as the voice or any handle holds them.
class VoiceHandle {
  public:
    VoiceHandle() : cells_(std::make_shared<Cells>()) {}

    void release() { cells_->released.store(true, std::memory_order_relaxed); }
    void set_gain(float gain) { cells_->gain.store(gain, std::memory_order_relaxed); }
    void set_pitch(float factor) { cells_->pitch.store(factor, std::memory_order_relaxed); }

    bool released() const { return cells_->released.load(std::memory_order_relaxed); }
    float gain() const { return cells_->gain.load(std::memory_order_relaxed); }
    float pitch() const { return cells_->pitch.load(std::memory_order_relaxed); }

  private:
    struct Cells {
        std::atomic<bool> released{false};
        std::atomic<float> gain{1.0f};
        std::atomic<float> pitch{1.0f};
    };
    std::shared_ptr<Cells> cells_;
};

}  // namespace velorin
