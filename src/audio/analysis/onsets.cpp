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

std::vector<std::size_t> peak_frames(std::span<const float> flux) {
    std::vector<std::size_t> peaks;
    const std::size_t n = flux.size();
    if (n == 0) return peaks;
    double total = 0.0;
    for (const float f : flux) total += f;
    const double offset = mean_share * (total / static_cast<double>(n));
    std::array<float, 2 * median_reach + 1> around{};
    for (std::size_t j = 0; j < n; ++j) {
        const std::size_t near_from = j >= peak_reach ? j - peak_reach : 0;
        const std::size_t near_to = std::min(j + peak_reach + 1, n);
        bool largest = true;
        for (std::size_t k = near_from; k < near_to && largest; ++k) largest = !(flux[k] > flux[j]);
        if (!largest) continue;
        const std::size_t from = j >= median_reach ? j - median_reach : 0;
        const std::size_t to = std::min(j + median_reach + 1, n);
        const std::size_t count = to - from;
        std::copy(flux.begin() + static_cast<std::ptrdiff_t>(from),
                  flux.begin() + static_cast<std::ptrdiff_t>(to), around.begin());
        const auto middle = around.begin() + static_cast<std::ptrdiff_t>(count / 2);
        std::nth_element(around.begin(), middle,
                         around.begin() + static_cast<std::ptrdiff_t>(count));
        if (static_cast<double>(flux[j]) > median_factor * static_cast<double>(*middle) + offset) {
            peaks.push_back(j);
        }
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

std::vector<Onset> detect(std::span<const float> samples, unsigned rate, float min_gap) {
    if (rate == 0) return {};
    const std::vector<float> flux = spectral_flux(samples);
    const std::vector<std::size_t> peaks = peak_frames(flux);
    if (peaks.empty()) return {};
    FrameSpectrum spectrum;
    const std::size_t last = flux.size() - 1;
    std::vector<Onset> candidates;
    candidates.reserve(peaks.size());
    for (const std::size_t j : peaks) {
        const double time =
            static_cast<double>(frame_hop * j + onset_offset) / static_cast<double>(rate);
        const float pitch = spectrum_pitch(
            spectrum.magnitudes(samples, std::min(j + pitch_delay_frames, last)), rate);
        candidates.push_back(Onset{static_cast<float>(time), pitch, flux[j]});
    }
    return merge_close(candidates, min_gap);
}

}  // namespace velorin::recording
