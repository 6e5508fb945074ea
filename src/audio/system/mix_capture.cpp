/*
 * Passes samples from one pushing thread to one taking thread through a ring without locks. The
 * pusher alone stores the tail and the taker alone the head; both only grow, and their difference
 * is the number queued.
 */
#include "audio/system/mix_capture.hpp"

#include <algorithm>

namespace velorin {

MixCapture::MixCapture() : ring_(std::make_unique<float[]>(queue_samples)) {}

void MixCapture::clear() {
    // Moving the head up to the tail empties the ring without touching the pusher's index.
    head_.store(tail_.load(std::memory_order_acquire), std::memory_order_release);
}

void MixCapture::start() {
    // Clearing before the flag is set keeps leftovers of an earlier recording out of this one.
    clear();
    recording_.store(true, std::memory_order_relaxed);
}

void MixCapture::stop() {
    recording_.store(false, std::memory_order_relaxed);
    clear();
}

std::vector<float> MixCapture::take() {
    std::vector<float> out;
    take_into(out);
    return out;
}

void MixCapture::take_into(std::vector<float>& out) {
    const std::uint64_t head = head_.load(std::memory_order_relaxed);
    const std::uint64_t tail = tail_.load(std::memory_order_acquire);
    const auto count = static_cast<std::size_t>(tail - head);
    const auto first = static_cast<std::size_t>(head % queue_samples);
    // The copy splits where the ring ends: with first = 383998 and count = 6, two samples come
    // from the end and four from slot 0.
    const std::size_t before_wrap = std::min(count, queue_samples - first);
    out.reserve(out.size() + count);
    out.insert(out.end(), ring_.get() + first, ring_.get() + first + before_wrap);
    out.insert(out.end(), ring_.get(), ring_.get() + (count - before_wrap));
    // Stored after the copies, since this frees the slots for push to overwrite.
    head_.store(tail, std::memory_order_release);
}

void MixCapture::push(std::span<const float> samples) {
    if (!is_recording()) return;
    const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
    const std::uint64_t head = head_.load(std::memory_order_acquire);
    const auto room = static_cast<std::size_t>(queue_samples - (tail - head));
    std::size_t count = std::min(samples.size(), room);
    count -= count % 2;  // whole frames only, so that left and right stay paired
    const auto first = static_cast<std::size_t>(tail % queue_samples);
    const std::size_t before_wrap = std::min(count, queue_samples - first);
    std::copy_n(samples.data(), before_wrap, ring_.get() + first);
    std::copy_n(samples.data() + before_wrap, count - before_wrap, ring_.get());
    // The release store publishes the samples copied above; moved earlier, it would let the taker
    // read unwritten slots.
    tail_.store(tail + count, std::memory_order_release);
    if (count < samples.size())
        dropped_.fetch_add(samples.size() - count, std::memory_order_relaxed);
}

}  // namespace velorin
