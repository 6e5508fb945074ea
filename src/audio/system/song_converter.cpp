#include "audio/system/song_converter.hpp"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velorin {

namespace {

// Input frames per output frame at speed 1.
constexpr double base_ratio = static_cast<double>(SongConverter::input_rate) / output_rate;
// The largest ratio the variable converter is built for (4 × speed).
constexpr double max_ratio = 8.0;

// The variable converter plays this many input frames later than its ratios
// add up to, at speed 1 (measured with a 100 Hz tone in quadrature: the
// hand-overs then move the sound by less than 0.05 frames; the fixed
// converter plays its input on time).
constexpr double variable_delay = 1.5;
// A restarted converter first runs over the input it still holds and then
// over this many frames of history more, so that what it gives once it is
// heard comes from the history alone (the fixed filter's response reaches
// about 90 frames either side of its centre, the variable one's less).
constexpr double flush_frames = 256.0;

// Priming: blocks of silence run at each ratio (soxr's buffers stop growing
// after about 40 blocks of 512 frames at the ratio a variable converter then
// runs at, fewer at the speed limits; a fixed-rate one that is restarted on
// the history still grew after 32 blocks, never after 64).
constexpr std::size_t prime_blocks_variable = 48;
constexpr std::size_t prime_blocks_limits = 16;
constexpr std::size_t prime_blocks_fixed = 64;

constexpr std::array<float, 2 * 512> silence{};

}  // namespace

double SongConverter::Glide::current() const {
    if (done >= length) return ratio;
    return from + (to - from) * static_cast<double>(done) / static_cast<double>(length);
}

SongConverter::SongConverter(std::unique_ptr<Source> input) : input_(std::move(input)) {
    fixed_.owner = this;
    variable_.owner = this;
    fixed_.cursor = history;
    variable_.cursor = history;
    for (std::size_t i = 0; i < crossfade_frames; ++i) {
        const double t = (static_cast<double>(i) + 0.5) / crossfade_frames;
        fade_[i] = static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * t));
    }
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    // Medium quality is far above what the ear notices at these rates and
    // keeps the filters short.
    const soxr_quality_spec_t fixed_quality = soxr_quality_spec(SOXR_MQ, 0);
    const soxr_quality_spec_t variable_quality = soxr_quality_spec(SOXR_MQ, SOXR_VR);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    fixed_.converter =
        soxr_create(input_rate, output_rate, 2, &error, &io, &fixed_quality, &runtime);
    if (error == nullptr)
        variable_.converter =
            soxr_create(max_ratio, 1.0, 2, &error, &io, &variable_quality, &runtime);
    if (error == nullptr) error = soxr_set_input_fn(fixed_.converter, supply, &fixed_, block);
    if (error == nullptr) error = soxr_set_input_fn(variable_.converter, supply, &variable_, block);
    if (error != nullptr || !input_) {
        soxr_delete(fixed_.converter);
        soxr_delete(variable_.converter);
        fixed_.converter = variable_.converter = nullptr;
        return;
    }
    set_ratio(base_ratio, 0);
}

SongConverter::~SongConverter() {
    soxr_delete(fixed_.converter);
    soxr_delete(variable_.converter);
}

void SongConverter::prime() {
    if (!valid()) return;
    fixed_.priming = variable_.priming = true;
    discard(fixed_, prime_blocks_fixed * block);
    set_ratio(base_ratio * max_speed, 0);
    discard(variable_, prime_blocks_limits * block);
    set_ratio(base_ratio * min_speed, 0);
    discard(variable_, prime_blocks_limits * block);
    set_ratio(base_ratio, 0);
    discard(variable_, prime_blocks_variable * block);
    fixed_.priming = variable_.priming = false;
}

void SongConverter::set_speed(double speed) {
    wanted_ = std::isfinite(speed) ? std::clamp(speed, min_speed, max_speed) : 1.0;
}

std::size_t SongConverter::supply(void* state, const void** data, std::size_t requested) {
    auto* lane = static_cast<Lane*>(state);
    std::size_t want = std::clamp<std::size_t>(requested, 1, block);
    if (lane->priming) {
        *data = silence.data();
        lane->fed += want;
        return want;
    }
    SongConverter* self = lane->owner;
    const std::size_t at = lane->cursor % history;
    want = std::min(want, history - at);  // one piece of the ring, never wrapped
    self->read_to(lane->cursor + want);
    *data = self->ring_.data() + 2 * at;
    lane->cursor += want;
    lane->fed += want;
    return want;
}

void SongConverter::read_to(std::uint64_t end) {
    while (written_ < end) {
        const std::size_t at = written_ % history;
        // Only what the converter asks for: the song clock counts the frames
        // read, and runs ahead of the sound by what the converters hold.
        const std::size_t frames = static_cast<std::size_t>(
            std::min<std::uint64_t>(end - written_, std::min(block, history - at)));
        float* target = ring_.data() + 2 * at;
        const std::size_t got = input_->fill(std::span(target, 2 * frames));
        std::fill(target + 2 * std::min(got, frames), target + 2 * frames, 0.0f);
        written_ += frames;
    }
}

void SongConverter::run(Lane& lane, float* out, std::size_t frames) {
    std::size_t done = 0;
    while (done < frames) {
        const std::size_t made = soxr_output(lane.converter, out + 2 * done, frames - done);
        if (made == 0) break;
        done += made;
    }
    std::fill(out + 2 * done, out + 2 * frames, 0.0f);
    lane.made += done;
    if (&lane != &variable_) return;
    // The variable converter's position follows its ratios.
    std::size_t left = done;
    while (left > 0 && glide_.done < glide_.length) {
        const std::size_t steps = std::min(left, glide_.length - glide_.done);
        const double a = static_cast<double>(glide_.done);
        const double k = static_cast<double>(steps);
        // Σ over the steps of the ratio reached after each of them.
        glide_.timeline += k * glide_.from + (glide_.to - glide_.from) *
                                                 (k * (a + 1.0) + k * (k - 1.0) / 2.0) /
                                                 static_cast<double>(glide_.length);
        glide_.done += steps;
        left -= steps;
        if (glide_.done == glide_.length) glide_.ratio = glide_.to;
    }
    glide_.timeline += static_cast<double>(left) * glide_.ratio;
}

void SongConverter::discard(Lane& lane, std::size_t frames) {
    while (frames > 0) {
        const std::size_t n = std::min(frames, chunk);
        run(lane, waste_.data(), n);
        frames -= n;
    }
}

void SongConverter::set_ratio(double ratio, std::size_t glide) {
    ratio = std::min(ratio, max_ratio);
    soxr_set_io_ratio(variable_.converter, ratio, glide);
    if (glide == 0) {
        glide_.ratio = ratio;
        glide_.length = glide_.done = 0;
        return;
    }
    glide_.from = glide_.current();
    glide_.to = ratio;
    glide_.length = glide;
    glide_.done = 0;
}

double SongConverter::fixed_position() const {
    return static_cast<double>(fixed_.made) * base_ratio + static_cast<double>(fixed_.cursor) -
           static_cast<double>(fixed_.fed);
}

double SongConverter::variable_position() const {
    return glide_.timeline - variable_delay + static_cast<double>(variable_.cursor) -
           static_cast<double>(variable_.fed);
}

std::uint64_t SongConverter::read_ahead() const {
    if (!started_) return 0;
    const bool fixed = mode_ == Mode::fixed || mode_ == Mode::to_variable;
    const double next = std::ceil(fixed ? fixed_position() : variable_position());
    const double written = static_cast<double>(written_);
    return next < written ? static_cast<std::uint64_t>(written - next) : 0;
}

void SongConverter::align_variable(double position) {
    set_ratio(base_ratio, 0);
    applied_ = 1.0;
    const double fed = static_cast<double>(variable_.fed);
    const double held = std::max(fed - glide_.timeline, 0.0);
    const double runs = std::ceil((held + flush_frames) / base_ratio);
    // The frames run over are played a hair faster, so that the restart
    // lands on `position` to the fraction of a frame.
    const double start = position + variable_delay + fed - glide_.timeline;
    const double cursor = std::floor(start - runs * base_ratio);
    variable_.cursor = static_cast<std::uint64_t>(std::max(cursor, 0.0));
    set_ratio((start - cursor) / runs, 0);
    discard(variable_, static_cast<std::size_t>(runs));
    set_ratio(base_ratio, 0);
}

void SongConverter::align_fixed(double position) {
    // The fixed converter plays input frame made·147/160 of its own input
    // next: of the next 160 frame counts one lands within 1/320 of a frame
    // of `position`'s fraction.
    const double fed = static_cast<double>(fixed_.fed);
    const double held = std::max(fed - static_cast<double>(fixed_.made) * base_ratio, 0.0);
    const auto first = static_cast<std::uint64_t>(std::ceil((held + flush_frames) / base_ratio));
    std::uint64_t runs = first;
    double best = 1.0;
    double cursor = 0.0;
    for (std::uint64_t k = first; k < first + 160; ++k) {
        const double x = position + fed - static_cast<double>(fixed_.made + k) * base_ratio;
        const double miss = std::fabs(x - std::round(x));
        if (miss < best) {
            best = miss;
            runs = k;
            cursor = std::round(x);
        }
    }
    fixed_.cursor = static_cast<std::uint64_t>(std::max(cursor, 0.0));
    discard(fixed_, static_cast<std::size_t>(runs));
}

void SongConverter::crossfade(float* out, std::size_t frames, bool to_variable) {
    Lane& incoming = to_variable ? variable_ : fixed_;
    Lane& outgoing = to_variable ? fixed_ : variable_;
    run(incoming, out, frames);
    run(outgoing, other_.data(), frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const float g = fade_[faded_ + i];
        out[2 * i] = other_[2 * i] + (out[2 * i] - other_[2 * i]) * g;
        out[2 * i + 1] = other_[2 * i + 1] + (out[2 * i + 1] - other_[2 * i + 1]) * g;
    }
    faded_ += frames;
    if (faded_ == crossfade_frames) mode_ = to_variable ? Mode::variable : Mode::fixed;
}

void SongConverter::fill(std::span<float> out) {
    const std::size_t frames = out.size() / 2;
    if (!valid()) {
        std::fill(out.begin(), out.end(), 0.0f);
        return;
    }
    if (!started_) {
        // Placed on the input's first frame only now: the converter reads
        // ahead, and a song queued after priming is read from here on.
        started_ = true;
        align_fixed(static_cast<double>(history));
    }
    for (std::size_t done = 0; done < frames;) {
        std::size_t n = std::min(frames - done, chunk);
        float* target = out.data() + 2 * done;
        switch (mode_) {
            case Mode::fixed:
                if (wanted_ == 1.0) {
                    run(fixed_, target, n);
                    break;
                }
                align_variable(fixed_position());
                mode_ = Mode::to_variable;
                faded_ = 0;
                [[fallthrough]];
            case Mode::to_variable:
                n = std::min(n, crossfade_frames - faded_);
                crossfade(target, n, true);
                break;
            case Mode::variable:
                if (wanted_ != applied_) {
                    applied_ = wanted_;
                    set_ratio(base_ratio * applied_, glide_frames);
                }
                if (applied_ != 1.0 || glide_.done < glide_.length) {
                    run(variable_, target, n);
                    break;
                }
                align_fixed(variable_position());
                mode_ = Mode::to_fixed;
                faded_ = 0;
                [[fallthrough]];
            case Mode::to_fixed:
                n = std::min(n, crossfade_frames - faded_);
                crossfade(target, n, false);
                break;
        }
        done += n;
    }
}

}  // namespace velorin
