#include "audio/system/resampler.hpp"

#include <soxr.h>

#include <algorithm>
#include <cmath>

namespace velorin {

namespace {

// The largest input/output ratio the converter is built for: 48000 Hz out
// of a 44100 Hz source played at the highest speed, with room for other rates.
constexpr double max_ratio = 8.0;

// Priming: output blocks of silence run at each ratio (soxr's buffers stop
// growing after about 40 blocks of 512 frames at the ratio it then runs at
// in its variable-rate mode, fewer at the speed limits, and after about 10 at
// a fixed rate), then, for a variable rate, single frames pulled with small
// input pieces so that little silence stays read ahead.
constexpr std::size_t prime_blocks_variable = 48;
constexpr std::size_t prime_blocks_limits = 16;
constexpr std::size_t prime_blocks_fixed = 16;
constexpr std::size_t drain_frames = 600;
constexpr std::size_t drain_piece = 8;

}  // namespace

Resampler::Resampler(std::unique_ptr<Source> input, bool variable_speed)
    : input_(std::move(input)), variable_(variable_speed) {
    if (!input_) return;
    channels_ = std::clamp(input_->channels(), 1u, 2u);
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    // Medium quality keeps the filter, and with it the delay a key press
    // waits for, short; it is far above what the ear notices at these rates.
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_MQ, variable_ ? SOXR_VR : 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    soxr_ = variable_ ? soxr_create(max_ratio, 1.0, channels_, &error, &io, &quality, &runtime)
                      : soxr_create(input_->rate(), output_rate, channels_, &error, &io, &quality,
                                    &runtime);
    if (error == nullptr) error = soxr_set_input_fn(soxr_, supply_input, this, block);
    if (error != nullptr) {
        soxr_delete(soxr_);
        soxr_ = nullptr;
        return;
    }
    // The first ratio is set at once; later changes glide (a glide from the
    // ratio the converter was built with would take far too long).
    if (variable_) soxr_set_io_ratio(soxr_, static_cast<double>(input_->rate()) / output_rate, 0);
}

Resampler::~Resampler() {
    soxr_delete(soxr_);
}

void Resampler::set_speed(double speed) {
    if (!soxr_ || !input_ || !variable_) return;
    speed = std::clamp(speed, min_speed, max_speed);
    speed_ = speed;
    const double ratio = static_cast<double>(input_->rate()) * speed / output_rate;
    // Glide to the new ratio over 240 output frames (5 ms) so that changes
    // of speed never click.
    soxr_set_io_ratio(soxr_, std::min(ratio, max_ratio), 240);
}

void Resampler::prime() {
    if (!soxr_ || !input_) return;
    priming_ = true;
    std::size_t produced = 0;
    if (!variable_) {
        for (std::size_t i = 0; i < prime_blocks_fixed; ++i)
            produced += soxr_output(soxr_, out_.data(), block);
        priming_ = false;
        // At a fixed rate the silence fed maps onto output frames: what of it is
        // still inside is skipped, and the input starts at once, as from a fresh
        // converter (but for a fraction of a frame).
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
        return;
    }
    const double ratio = static_cast<double>(input_->rate()) / output_rate;
    const auto run = [&](double r, std::size_t blocks) {
        soxr_set_io_ratio(soxr_, std::min(r, max_ratio), 0);
        for (std::size_t i = 0; i < blocks; ++i) soxr_output(soxr_, out_.data(), block);
    };
    run(ratio * max_speed, prime_blocks_limits);
    run(ratio * min_speed, prime_blocks_limits);
    run(ratio, prime_blocks_variable);
    soxr_set_io_ratio(soxr_, std::min(ratio * speed_, max_ratio), 0);
    piece_ = drain_piece;
    for (std::size_t i = 0; i < drain_frames; ++i) soxr_output(soxr_, out_.data(), 1);
    piece_ = block;
    priming_ = false;
}

std::size_t Resampler::supply_input(void* state, const void** data, std::size_t requested) {
    auto* self = static_cast<Resampler*>(state);
    *data = self->in_.data();
    float* in = self->in_.data();
    const std::size_t want = std::min(requested, self->priming_ ? self->piece_ : block);
    // A fixed-rate converter is never told that its input ended: soxr grows
    // its buffers again to flush, so it gets silence instead and `fill` stops
    // at the frame where the input's end comes out.
    if (self->priming_ || (self->input_ended_ && !self->variable_)) {
        std::fill(in, in + want * self->channels_, 0.0f);
        if (self->priming_) self->primed_frames_ += want;
        return want;
    }
    if (self->input_ended_) return 0;
    const std::size_t got = self->input_->fill(std::span(in, want * self->channels_));
    self->input_frames_ += got;
    if (got < want) self->input_ended_ = true;
    if (self->variable_) return got;  // 0 with data set: the end of the input
    std::fill(in + got * self->channels_, in + want * self->channels_, 0.0f);
    return want;
}

std::size_t Resampler::fill(std::span<float> out) {
    const std::size_t wanted = out.size() / 2;
    if (!soxr_ || drained_) return 0;
    std::size_t done = 0;
    while (done < wanted) {
        std::size_t ask = std::min(wanted - done, block);
        if (!variable_ && input_ended_) {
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
