#pragma once
// Capture of the final output mix for clip recording: the audio thread
// appends every output sample (after the master gain) to a private block and
// moves each full block of 512 samples into a bounded queue under a lock,
// the one lock the audio path takes; the game thread takes the queue.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace velorin {

class MixCapture {
  public:
    static constexpr std::size_t block_samples = 512;
    static constexpr std::size_t queue_samples = 384000;  // four seconds of 48000 Hz stereo

    MixCapture();

    // Game thread: clear the queue and switch recording on or off.
    void start();
    void stop();
    bool is_recording() const { return recording_.load(std::memory_order_relaxed); }
    // Game thread: every queued sample, in order; the queue is left empty.
    std::vector<float> take();
    // Samples dropped because nobody took them in time.
    std::uint64_t dropped_samples() const { return dropped_.load(std::memory_order_relaxed); }

    // Audio thread: appends output samples while recording.
    void push(const float* samples, std::size_t count);

  private:
    void flush_block();

    std::atomic<bool> recording_{false};
    std::atomic<std::uint64_t> dropped_{0};
    // Private to the audio thread.
    float block_[block_samples] = {};
    std::size_t block_used_ = 0;
    // The queue: a ring of preallocated samples under the lock.
    std::mutex lock_;
    std::vector<float> ring_;
    std::size_t head_ = 0;  // oldest sample
    std::size_t size_ = 0;  // samples queued
};

}  // namespace velorin
