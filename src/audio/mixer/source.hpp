#pragma once
// A producer of interleaved float samples pulled by the audio thread: the
// song mix, a converted voice, a sink. It is built on the game thread, handed
// over through a queue, pulled only by the audio thread, and handed back
// (as a Disposable) to be destroyed on the game thread.
#include <cstddef>
#include <span>

#include "audio/mixer/disposable.hpp"

namespace velorin {

class Source : public Disposable {
  public:
    // Writes up to out.size() / channels() whole frames; returns the frames
    // written. Fewer than asked: the source has ended (and stays ended).
    // Never allocates, frees, locks or waits.
    virtual std::size_t fill(std::span<float> out) = 0;
    virtual unsigned rate() const = 0;
    virtual unsigned channels() const = 0;
};

}  // namespace velorin
