/*
 * Adds up the active sources block by block and passes raw ownership from the game thread to the
 * audio thread and back, so that mixing itself deletes nothing. add() queues a source, fill()
 * moves it into a slot and mixes it until it falls short, and collect() destroys it. The
 * destructor touches the slots and both queues, so the audio thread must have stopped by then.
 */
#include "audio/system/output_mixer.hpp"

#include <algorithm>

namespace velorin {

OutputMixer::~OutputMixer() {
    for (std::size_t i = 0; i < count_; ++i) delete active_[i];
    while (auto waiting = incoming_.pop()) delete *waiting;
    collect();
}

bool OutputMixer::add(std::unique_ptr<Source> source) {
    Source* raw = source.release();
    if (incoming_.push(raw)) return true;
    delete raw;
    return false;
}

void OutputMixer::start_new() {
    while (count_ < max_sources) {
        auto next = incoming_.pop();
        if (!next) return;
        active_[count_++] = *next;
    }
}

void OutputMixer::fill(std::span<float> out) {
    std::fill(out.begin(), out.end(), 0.0f);
    start_new();
    for (std::size_t offset = 0; offset < out.size(); offset += max_block * 2) {
        const std::size_t samples = std::min(max_block * 2, out.size() - offset);
        for (std::size_t i = 0; i < count_;) {
            Source* source = active_[i];
            const std::size_t frames = source->fill(std::span(scratch_.data(), samples));
            float* target = out.data() + offset;
            for (std::size_t k = 0; k < frames * 2; ++k) target[k] += scratch_[k];
            if (frames * 2 == samples) {
                ++i;
                continue;
            }
            // Ended: handed back unless the spent queue is full, then it stays
            // (ended sources give nothing) and is tried again next time.
            Disposable* spent = source;
            if (!spent_.push(spent)) {
                ++i;
                continue;
            }
            // The last source fills the gap and i stays put, so the moved source is still mixed
            // into this block.
            active_[i] = active_[--count_];
        }
    }
}

}  // namespace velorin
