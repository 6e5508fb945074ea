/*
 * Reads a window of prepared samples at a fractional rate, scaled by volume, and repeats a loop
 * region for the note's duration when one fits. sample_note_playback turns clip and loop into
 * window terms, and the constructor settles loop, crossfade and total length. After that next()
 * derives each source position from the index i_; fill() and render() draw on next(), so they
 * carry on from wherever i_ stands.
 */
#include "audio/sampler/sample_playback.hpp"

#include <algorithm>
#include <cmath>

#include "audio/synth/voice.hpp"

namespace velorin {
namespace {

// The crossfade at a loop wrap spans at most this many source samples.
constexpr double max_crossfade = 220.0;
// Ten octaves down is far below any useful pitch; slower rates would turn a
// short sample into hours of output.
constexpr double min_rate = 1.0 / 1024.0;

// Zero, negative and NaN inputs give 0. Casting a double of 2^64 or more is undefined, so values
// from 1.8e19 up saturate instead.
std::uint64_t floor_count(double x) {
    if (!(x > 0.0)) return 0;
    if (x >= 1.8e19) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(x);
}

}  // namespace

SampleWindow clip_window(std::size_t length, const std::optional<NoteClip>& clip) {
    if (!clip) return SampleWindow{0, length};
    auto position = [&](float seconds) {
        return static_cast<std::size_t>(std::min<std::uint64_t>(stage_samples(seconds), length));
    };
    const std::size_t start = position(clip->start);
    const std::size_t end = clip->end ? position(*clip->end) : length;
    // A clip that ends before it starts becomes empty, not inverted: start 600 and end 400 give
    // {600, 600}.
    return SampleWindow{start, std::max(end, start)};
}

std::optional<LoopRegion> loop_in_window(const std::optional<LoopRegion>& loop,
                                         SampleWindow window) {
    if (!loop || loop->start < window.start || loop->start >= loop->end || loop->end > window.end) {
        return std::nullopt;
    }
    return LoopRegion{loop->start - window.start, loop->end - window.start};
}

SamplePlayback::SamplePlayback(std::shared_ptr<const std::vector<float>> samples,
                               std::size_t window_start, std::size_t window_end, double rate,
                               std::vector<WavePoint> volume_points, float volume,
                               std::optional<LoopRegion> loop, std::uint64_t note_samples)
    : samples_(std::move(samples)),
      rate_(rate),
      volume_points_(std::move(volume_points)),
      volume_(volume),
      note_(note_samples) {
    const std::size_t size = samples_ ? samples_->size() : 0;
    // The start is capped first because std::clamp needs its lower bound not to exceed its upper
    // one.
    window_start = std::min(window_start, size);
    window_end = std::clamp(window_end, window_start, size);
    window_length_ = window_end - window_start;
    if (window_length_ == 0 || !(rate_ > 0.0) || !std::isfinite(rate_)) {
        length_ = 0;
        return;
    }
    rate_ = std::max(rate_, min_rate);
    // Points into the buffer that samples_ keeps alive, so copies and moves of this object stay
    // valid.
    window_ = samples_->data() + window_start;
    const double window = static_cast<double>(window_length_);

    if (loop && loop->start < loop->end && loop->end <= window_length_) {
        looping_ = true;
        loop_start_ = static_cast<double>(loop->start);
        loop_end_ = static_cast<double>(loop->end);
        loop_length_ = loop_end_ - loop_start_;
        // blended() reads one loop length back, so a crossfade longer than loop_start_ would reach
        // before the window. A loop of 100 to 1100 gets min(220, 500, 100) = 100.
        crossfade_ = std::min({max_crossfade, loop_length_ / 2.0, loop_start_});
        // Source position at the note's end, wrapped just as next() wraps it so the tail joins on.
        // At rate 1, loop 1000 to 2000, 2500 note samples and a window of 3000 give p = 1500, a
        // tail of 1500 and a length of 4000.
        double p = rate_ * static_cast<double>(note_);
        if (p >= loop_end_) p = loop_start_ + std::fmod(p - loop_end_, loop_length_);
        end_position_ = p;
        end_weight_ = crossfade_ >= 1.0
                          ? static_cast<float>(
                                std::clamp((p - (loop_end_ - crossfade_)) / crossfade_, 0.0, 1.0))
                          : 0.0f;
        const std::uint64_t tail = floor_count((window - p) / rate_);
        length_ = std::max<std::uint64_t>(note_ + tail, 1);
    } else {
        length_ = std::max<std::uint64_t>(floor_count(window / rate_), 1);
    }
}

// Needs a non-empty window; next() ensures this by stopping when length_ is 0. Positions past the
// last sample hold its value.
float SamplePlayback::read(double e) const {
    const std::size_t last = window_length_ - 1;
    std::size_t j = 0;
    if (e > 0.0) j = std::min(static_cast<std::size_t>(std::min(e, 1.8e19)), last);
    const float a = window_[j];
    const float b = j < last ? window_[j + 1] : a;
    return a + (b - a) * static_cast<float>(e - static_cast<double>(j));
}

// Weight 1 gives the sound one loop length earlier, which makes the loop's end run into its start.
// With loop 1000 to 2000 and crossfade 220, position 1890 has weight 0.5 and mixes 1890 with 890.
float SamplePlayback::blended(double e, float weight) const {
    const float here = read(e);
    if (!(weight > 0.0f)) return here;
    return here + (read(e - loop_length_) - here) * weight;
}

SamplePlayback sample_note_playback(std::shared_ptr<const std::vector<float>> samples,
                                    const std::optional<LoopRegion>& loop,
                                    const std::optional<NoteClip>& clip, double rate,
                                    std::vector<WavePoint> volume_points, float volume,
                                    std::uint64_t note_samples) {
    const std::size_t length = samples ? samples->size() : 0;
    const SampleWindow window = clip_window(length, clip);
    const std::optional<LoopRegion> inside = loop_in_window(loop, window);
    return SamplePlayback(std::move(samples), window.start, window.end, rate,
                          std::move(volume_points), volume, inside, inside ? note_samples : 0);
}

std::optional<float> SamplePlayback::next() {
    if (i_ >= length_) return std::nullopt;
    const std::uint64_t i = i_;
    float value;
    if (!looping_) {
        value = read(rate_ * static_cast<double>(i));
    } else if (i < note_) {
        double e = rate_ * static_cast<double>(i);
        if (e >= loop_end_) e = loop_start_ + std::fmod(e - loop_end_, loop_length_);
        const float c = crossfade_ >= 1.0
                            ? static_cast<float>(
                                  std::clamp((e - (loop_end_ - crossfade_)) / crossfade_, 0.0, 1.0))
                            : 0.0f;
        value = blended(e, c);
    } else {
        const double since = static_cast<double>(i - note_);
        const double e = end_position_ + rate_ * since;
        // The leftover crossfade weight fades at the source's pace: 220 samples at rate 2 take 110
        // outputs. Dropping it at once could cause a jump; the floor of 1 avoids dividing by zero
        // without a crossfade.
        const double fade = std::max(crossfade_ / rate_, 1.0);
        const float c = end_weight_ * static_cast<float>(std::max(1.0 - since / fade, 0.0));
        value = blended(e, c);
    }
    const float position =
        static_cast<float>(static_cast<double>(i) / static_cast<double>(length_));
    ++i_;
    return value * volume_reader_.at(volume_points_, position) * volume_;
}

std::size_t SamplePlayback::fill(std::span<float> out) {
    std::size_t i = 0;
    for (; i < out.size(); ++i) {
        const std::optional<float> s = next();
        if (!s) break;
        out[i] = *s;
    }
    // A count below out.size() means playback has ended; the rest of out is untouched.
    return i;
}

std::vector<float> SamplePlayback::render() {
    std::vector<float> out;
    const std::uint64_t left = length_ - i_;
    // The cap limits only the memory reserved up front; longer output still grows through
    // push_back.
    out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(left, std::uint64_t{1} << 28)));
    while (const std::optional<float> s = next()) out.push_back(*s);
    return out;
}

}  // namespace velorin
