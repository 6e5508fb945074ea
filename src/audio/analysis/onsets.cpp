#include "audio/analysis/onsets.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "audio/analysis/frame_spectrum.hpp"
#include "audio/analysis/magnitude_log.hpp"

namespace velorin::recording {

namespace {

// A peak must be the largest flux this many frames either side ...
constexpr std::size_t peak_reach = 3;
// ... and stand above the median of this many frames either side, scaled,
constexpr std::size_t median_reach = 10;
constexpr double median_factor = 1.4;
// plus this share of the mean flux of the whole recording.
constexpr double mean_share = 0.5;

// The pitch search range, and how much each harmonic adds to a bin's score.
constexpr double pitch_low_hz = 80.0;
constexpr double pitch_high_hz = 2000.0;
constexpr std::array<double, 4> harmonic_weights{1.0, 0.5, 1.0 / 3.0, 0.25};
// The pitch is read two frames after the onset, once the attack has passed.
constexpr std::size_t pitch_delay_frames = 2;

// An onset is placed a hop and a half into its frame, at sample 512·j + 768.
// The peak frame is usually the one whose later half a note has just
// entered, so the time lands between half a hop and two hops before the
// note's first sample.
constexpr std::size_t onset_offset = frame_hop + frame_hop / 2;

// The sum over bins of the rises from `previous` to `current`, falls counting
// 0 (and so does a rise that is not a number). Summed in eight running lanes
// so the loop vectorises; each lane adds 128 terms, a float's precision
// keeps the total to within about 1e-5 of itself.
float summed_rise(std::span<const float> current, std::span<const float> previous) {
    constexpr std::size_t lanes = 8;
    static_assert(spectrum_bins % lanes == 0);
    std::array<float, lanes> sums{};
    for (std::size_t k = 0; k < spectrum_bins; k += lanes) {
        for (std::size_t l = 0; l < lanes; ++l) {
            const float rise = current[k + l] - previous[k + l];
            sums[l] += rise > 0.0f ? rise : 0.0f;
        }
    }
    double total = 0.0;
    for (const float sum : sums) total += sum;
    return static_cast<float>(total);
}

}  // namespace

std::vector<float> spectral_flux(std::span<const float> samples) {
    const std::size_t frames = frame_count(samples.size());
    std::vector<float> flux(frames, 0.0f);
    if (frames == 0) return flux;
    FrameSpectrum spectrum;
    std::vector<float> previous(spectrum_bins);
    std::vector<float> current(spectrum_bins);
    for (std::size_t t = 0; t < frames; ++t) {
        const std::span<const float> magnitudes = spectrum.magnitudes(samples, t);
        for (std::size_t k = 0; k < spectrum_bins; ++k) current[k] = log1p_magnitude(magnitudes[k]);
        if (t > 0) flux[t] = summed_rise(current, previous);
        std::swap(previous, current);
    }
    return flux;
}

namespace {

// Whether frame j of the first n frames of `flux` is a local peak (the
// largest within three frames either side) standing above 1.4 times the
// median of the 21 frames around it, ignoring the mean's share; the median
// goes to `median`. Windows are clipped to the n frames.
bool local_peak(std::span<const float> flux, std::size_t j, std::size_t n, float& median) {
    const std::size_t near_from = j >= peak_reach ? j - peak_reach : 0;
    const std::size_t near_to = std::min(j + peak_reach + 1, n);
    for (std::size_t k = near_from; k < near_to; ++k)
        if (flux[k] > flux[j]) return false;
    const std::size_t from = j >= median_reach ? j - median_reach : 0;
    const std::size_t to = std::min(j + median_reach + 1, n);
    const std::size_t count = to - from;
    std::array<float, 2 * median_reach + 1> around{};
    std::copy(flux.begin() + static_cast<std::ptrdiff_t>(from),
              flux.begin() + static_cast<std::ptrdiff_t>(to), around.begin());
    const auto middle = around.begin() + static_cast<std::ptrdiff_t>(count / 2);
    std::nth_element(around.begin(), middle, around.begin() + static_cast<std::ptrdiff_t>(count));
    median = *middle;
    // The mean's share is never negative, so a peak over the whole threshold
    // passes this part of it too.
    return static_cast<double>(flux[j]) > median_factor * static_cast<double>(median);
}

bool above_threshold(float flux, float median, double offset) {
    return static_cast<double>(flux) > median_factor * static_cast<double>(median) + offset;
}

double mean_offset(std::span<const float> flux) {
    double total = 0.0;
    for (const float f : flux) total += f;
    return mean_share * (total / static_cast<double>(flux.size()));
}

}  // namespace

std::vector<std::size_t> peak_frames(std::span<const float> flux) {
    std::vector<std::size_t> peaks;
    const std::size_t n = flux.size();
    if (n == 0) return peaks;
    const double offset = mean_offset(flux);
    for (std::size_t j = 0; j < n; ++j) {
        float median = 0.0f;
        if (local_peak(flux, j, n, median) && above_threshold(flux[j], median, offset))
            peaks.push_back(j);
    }
    return peaks;
}

float spectrum_pitch(std::span<const float> magnitudes, unsigned rate) {
    const double bin_width = static_cast<double>(rate) / static_cast<double>(frame_size);
    const std::size_t bins = magnitudes.size();
    const auto low = static_cast<std::size_t>(std::ceil(pitch_low_hz / bin_width));
    const auto high = std::max(
        low + 1,
        std::min(static_cast<std::size_t>(std::floor(pitch_high_hz / bin_width)), bins / 4));
    const auto level = [&](std::size_t bin) {
        return bin < bins ? std::log1p(static_cast<double>(magnitudes[bin])) : 0.0;
    };
    std::size_t best_bin = low;
    double best_score = 0.0;
    for (std::size_t l = low; l < high; ++l) {
        double score = 0.0;
        for (std::size_t h = 0; h < harmonic_weights.size(); ++h)
            score += harmonic_weights[h] * level(l * (h + 1));
        if (l == low || score > best_score) {
            best_bin = l;
            best_score = score;
        }
    }
    return static_cast<float>(12.0 * std::log2(static_cast<double>(best_bin) * bin_width / 440.0));
}

std::vector<Onset> merge_close(std::span<const Onset> onsets, float min_gap) {
    std::vector<Onset> kept;
    for (const Onset& onset : onsets) {
        if (!kept.empty() &&
            static_cast<double>(onset.time) - static_cast<double>(kept.back().time) <
                static_cast<double>(min_gap)) {
            // The attack is the earlier onset: a stronger one after it only
            // lends its pitch and strength.
            if (onset.strength > kept.back().strength) {
                kept.back().pitch = onset.pitch;
                kept.back().strength = onset.strength;
            }
        } else {
            kept.push_back(onset);
        }
    }
    return kept;
}

OnsetStream::OnsetStream(unsigned rate)
    : rate_(rate), spectrum_(std::make_unique<FrameSpectrum>()) {
    previous_.resize(spectrum_bins);
    current_.resize(spectrum_bins);
    for (auto& frame : recent_) frame.resize(spectrum_bins);
}

OnsetStream::~OnsetStream() = default;
OnsetStream::OnsetStream(OnsetStream&&) noexcept = default;

void OnsetStream::add(std::span<const float> samples) {
    samples_ += samples.size();
    while (!samples.empty()) {
        // Fill the frame buffer, analyse every whole frame in it, keep the
        // samples the next frame shares with it.
        const std::size_t room = buffer_capacity - buffered_.size();
        const std::size_t take = std::min(room, samples.size());
        buffered_.insert(buffered_.end(), samples.begin(),
                         samples.begin() + static_cast<std::ptrdiff_t>(take));
        samples = samples.subspan(take);
        std::size_t start = 0;
        while (buffered_.size() - start >= frame_size) {
            take_frame(std::span<const float>(buffered_.data() + start, frame_size));
            start += frame_hop;
        }
        buffered_.erase(buffered_.begin(), buffered_.begin() + static_cast<std::ptrdiff_t>(start));
    }
}

void OnsetStream::take_frame(std::span<const float> frame) {
    const std::size_t t = flux_.size();
    const std::span<const float> magnitudes = spectrum_->magnitudes(frame, 0);
    std::copy(magnitudes.begin(), magnitudes.end(), recent_[t % recent_.size()].begin());
    for (std::size_t k = 0; k < spectrum_bins; ++k) current_[k] = log1p_magnitude(magnitudes[k]);
    flux_.push_back(t > 0 ? summed_rise(current_, previous_) : 0.0f);
    std::swap(previous_, current_);
    // A frame is decided once the frames its median reaches are in.
    if (t >= median_reach) decide(t - median_reach, flux_.size());
}

void OnsetStream::decide(std::size_t j, std::size_t n) {
    float median = 0.0f;
    if (!local_peak(flux_, j, n, median)) return;
    // Its pitch frame is at most two frames on, still among the recent ones.
    const std::size_t at = std::min(j + pitch_delay_frames, n - 1);
    const float pitch = spectrum_pitch(recent_[at % recent_.size()], rate_);
    candidates_.push_back(Candidate{j, median, pitch});
}

std::vector<Onset> OnsetStream::finish(float min_gap) && {
    const std::size_t n = flux_.size();
    if (rate_ == 0 || n == 0) return {};
    for (std::size_t j = n > median_reach ? n - median_reach : 0; j < n; ++j) decide(j, n);
    const double offset = mean_offset(flux_);
    std::vector<Onset> onsets;
    for (const Candidate& c : candidates_) {
        if (!above_threshold(flux_[c.frame], c.median, offset)) continue;
        const double time =
            static_cast<double>(frame_hop * c.frame + onset_offset) / static_cast<double>(rate_);
        onsets.push_back(Onset{static_cast<float>(time), c.pitch, flux_[c.frame]});
    }
    return merge_close(onsets, min_gap);
}

std::vector<Onset> detect(std::span<const float> samples, unsigned rate, float min_gap) {
    if (rate == 0) return {};
    OnsetStream stream(rate);
    // In pieces, so that the stream's buffer stays small.
    constexpr std::size_t piece = 1 << 16;
    for (std::size_t at = 0; at < samples.size(); at += piece)
        stream.add(samples.subspan(at, std::min(piece, samples.size() - at)));
    return std::move(stream).finish(min_gap);
}

}  // namespace velorin::recording
