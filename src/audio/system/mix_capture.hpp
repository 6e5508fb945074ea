#pragma once
// Capture of the final output mix for clip recording: the audio thread copies
// every output block (after the master gain) into a fixed ring, the game
// thread takes what has arrived. Neither side locks; the audio thread never
// allocates and drops what does not fit, counting it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace velorin {

// Written by the audio thread (`push`), read and emptied by the game thread
// (`start`, `stop`, `take`); acquire/release on the two indices, relaxed on
// the flag and the counter.
class MixCapture {
  public:
    static constexpr std::size_t queue_samples = 384000;  // four seconds of 48000 Hz stereo
    static_assert(queue_samples % 2 == 0, "the ring holds whole stereo frames");

    MixCapture();

    // Game thread: empty the ring and switch recording on or off. A block the
    // audio thread is writing while recording stops may still arrive; the
    // next `start` discards it.
    void start();
    void stop();
    bool is_recording() const { return recording_.load(std::memory_order_relaxed); }
    // Game thread: every sample that has arrived, in order; the ring is left empty.
    std::vector<float> take();
    // Game thread: the same, appended to `out`.
    void take_into(std::vector<float>& out);
    // Samples dropped because nobody took them in time.
    std::uint64_t dropped_samples() const { return dropped_.load(std::memory_order_relaxed); }

    // Audio thread: appends interleaved stereo samples (whole frames) while
    // recording. What does not fit is dropped, whole frames at the end of
    // the block, and counted; what is queued is never overwritten.
    void push(std::span<const float> samples);
    void push(const float* samples, std::size_t count) { push({samples, count}); }

  private:
    // Discards everything queued (the consumer's side of the ring).
    void clear();

    std::unique_ptr<float[]> ring_;
    std::atomic<bool> recording_{false};
    std::atomic<std::uint64_t> dropped_{0};
    // Counts of samples ever taken (head, game thread) and ever queued (tail,
    // audio thread); a sample's slot is its count modulo the ring's size.
    alignas(64) std::atomic<std::uint64_t> head_{0};
    alignas(64) std::atomic<std::uint64_t> tail_{0};
};

}  // namespace velorin
