#include "audio/system/resampler.hpp"

#include <soxr.h>

#include <algorithm>
#include <cmath>

namespace velorin {

namespace {

// Priming: output blocks of silence run (soxr's buffers stop growing after
// about 10 blocks of 512 frames at a fixed rate).
constexpr std::size_t prime_blocks = 16;

}  // namespace

Resampler::Resampler(std::unique_ptr<Source> input) : input_(std::move(input)) {
    if (!input_) return;
    channels_ = std::clamp(input_->channels(), 1u, 2u);
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    // Medium quality keeps the filter, and with it the delay a key press
    // waits for, short; it is far above what the ear notices at these rates.
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_MQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    soxr_ = soxr_create(input_->rate(), output_rate, channels_, &error, &io, &quality, &runtime);
    if (error == nullptr) error = soxr_set_input_fn(soxr_, supply_input, this, block);
    if (error != nullptr) {
        soxr_delete(soxr_);
        soxr_ = nullptr;
    }
}

Resampler::~Resampler() {
    soxr_delete(soxr_);
}

void Resampler::prime() {
    if (!soxr_ || !input_) return;
    priming_ = true;
    std::size_t produced = 0;
    for (std::size_t i = 0; i < prime_blocks; ++i)
        produced += soxr_output(soxr_, out_.data(), block);
    priming_ = false;
    // The silence fed maps onto output frames: what of it is still inside is
    // skipped.
    const double silence = static_cast<double>(primed_frames_) * output_rate / input_->rate();
    std::size_t left = static_cast<std::size_t>(
        std::max(std::llround(silence) - static_cast<long long>(produced), 0ll));
    while (left > 0) {
        const std::size_t made = soxr_output(soxr_, out_.data(), std::min(left, block));
        if (made == 0) {
            drained_ = true;
            break;
        }
        left -= made;
    }
}

std::size_t Resampler::supply_input(void* state, const void** data, std::size_t requested) {
    auto* self = static_cast<Resampler*>(state);
    *data = self->in_.data();
    float* in = self->in_.data();
    const std::size_t want = std::min(requested, block);
    // The converter is never told that its input ended: soxr grows its
    // buffers again to flush, so it gets silence instead and `fill` stops at
    // the frame where the input's end comes out.
    if (self->priming_ || self->input_ended_) {
        std::fill(in, in + want * self->channels_, 0.0f);
        if (self->priming_) self->primed_frames_ += want;
        return want;
    }
    const std::size_t got = self->input_->fill(std::span(in, want * self->channels_));
    self->input_frames_ += got;
    if (got < want) self->input_ended_ = true;
    std::fill(in + got * self->channels_, in + want * self->channels_, 0.0f);
    return want;
}

std::size_t Resampler::fill(std::span<float> out) {
    const std::size_t wanted = out.size() / 2;
    if (!soxr_ || drained_) return 0;
    std::size_t done = 0;
    while (done < wanted) {
        std::size_t ask = std::min(wanted - done, block);
        if (input_ended_) {
            const auto end = static_cast<std::uint64_t>(
                std::llround(static_cast<double>(input_frames_) * output_rate / input_->rate()));
            if (output_frames_ >= end) {
                drained_ = true;
                break;
            }
            ask = static_cast<std::size_t>(std::min<std::uint64_t>(ask, end - output_frames_));
        }
        // soxr pulls from the input only what these frames need.
        const std::size_t made = soxr_output(soxr_, out_.data(), ask);
        float* target = out.data() + done * 2;
        if (channels_ == 1) {
            for (std::size_t i = 0; i < made; ++i) target[2 * i] = target[2 * i + 1] = out_[i];
        } else {
            std::copy(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(made * 2), target);
        }
        done += made;
        output_frames_ += made;
        if (made == 0) {
            drained_ = true;
            break;
        }
    }
    return done;
}

}  // namespace velorin
