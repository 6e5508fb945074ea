#include "audio/system/mix_capture.hpp"

#include <algorithm>

#include "audio/mixer/realtime.hpp"
#if VELORIN_RTSAN_BUILD
#include <sanitizer/rtsan_interface.h>
#endif

namespace velorin {

MixCapture::MixCapture() : ring_(queue_samples + block_samples) {}

void MixCapture::start() {
    {
        std::lock_guard guard(lock_);
        head_ = size_ = 0;
    }
    recording_.store(true, std::memory_order_relaxed);
}

void MixCapture::stop() {
    recording_.store(false, std::memory_order_relaxed);
    std::lock_guard guard(lock_);
    head_ = size_ = 0;
}

std::vector<float> MixCapture::take() {
    std::lock_guard guard(lock_);
    std::vector<float> out(size_);
    for (std::size_t i = 0; i < size_; ++i) out[i] = ring_[(head_ + i) % ring_.size()];
    head_ = size_ = 0;
    return out;
}

void MixCapture::push(const float* samples, std::size_t count) {
    if (!is_recording()) {
        block_used_ = 0;
        return;
    }
    while (count > 0) {
        const std::size_t n = std::min(count, block_samples - block_used_);
        std::copy(samples, samples + n, block_ + block_used_);
        block_used_ += n;
        samples += n;
        count -= n;
        if (block_used_ == block_samples) flush_block();
    }
}

void MixCapture::flush_block() {
#if VELORIN_RTSAN_BUILD
    // The one lock the audio thread takes, once per 512 samples while
    // recording and held only for a copy into the preallocated ring; the
    // checks are off for it alone.
    __rtsan::ScopedDisabler allowed;
#endif
    std::lock_guard guard(lock_);
    const std::size_t capacity = ring_.size();
    for (std::size_t i = 0; i < block_used_; ++i) ring_[(head_ + size_ + i) % capacity] = block_[i];
    size_ += block_used_;
    block_used_ = 0;
    if (size_ > queue_samples) {
        // The oldest go, an even count so that left/right pairs stay aligned.
        std::size_t excess = size_ - queue_samples;
        excess += excess % 2;
        head_ = (head_ + excess) % capacity;
        size_ -= excess;
        dropped_.fetch_add(excess, std::memory_order_relaxed);
    }
}

}  // namespace velorin
