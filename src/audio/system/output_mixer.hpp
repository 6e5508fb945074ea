#pragma once
// The output mixer: sums every playing source (each already 48000 Hz stereo)
// into the output block. Sources arrive from the game thread through a
// lock-free queue and leave, when they end, through the spent queue; when
// nothing plays the mixer gives silence.
#include <array>
#include <cstddef>
#include <memory>
#include <span>

#include "audio/mixer/disposable.hpp"
#include "audio/mixer/source.hpp"

namespace velorin {

class OutputMixer {
  public:
    static constexpr std::size_t max_sources = 64;
    static constexpr std::size_t max_block = 4096;  // frames summed at a time

    ~OutputMixer();

    // Game thread: queues a 48000 Hz stereo source; false (and the source is
    // destroyed here) when the queue is full.
    bool add(std::unique_ptr<Source> source);
    // Game thread: destroys what the audio thread handed back.
    void collect() { free_spent(spent_); }
    SpentQueue& spent() { return spent_; }

    // Audio thread: the sum of every source over out.size()/2 frames.
    void fill(std::span<float> out);

    // Audio thread: sources playing now (tests).
    std::size_t playing() const { return count_; }

  private:
    void start_new();

    SpscQueue<Source*, 256> incoming_;
    SpentQueue spent_;
    std::array<Source*, max_sources> active_{};
    std::size_t count_ = 0;
    std::array<float, max_block * 2> scratch_{};
};

}  // namespace velorin
