/*
 * Reduces a run's recorded hits to the figures shown for its timing. Errors stay in seconds until
 * they are summarised, where they become milliseconds for the mean and spread, while the histogram
 * bins each one separately from its value in seconds.
 */
#include "game/judge/hit_errors.hpp"

#include <algorithm>
#include <cmath>

namespace velorin {

std::span<const TimedHit> HitErrors::recent() const {
    const std::span<const TimedHit> all_hits = hits_;
    // The count passed to last() must not exceed the span's size, hence the min for short runs.
    return all_hits.last(std::min(all_hits.size(), recent_count));
}

float mean_error(std::span<const TimedHit> hits) {
    if (hits.empty()) return 0.0f;
    double sum = 0.0;
    for (const TimedHit& hit : hits) sum += hit.error;
    return static_cast<float>(sum / static_cast<double>(hits.size()));
}

std::size_t histogram_bin(float error) {
    constexpr long long micro_per_ms = 1000;
    const double micros = static_cast<double>(error) * 1e6;
    if (std::isnan(micros)) return histogram_bins / 2;  // no side to put it on
    constexpr double far = 1e12;                        // keeps llround in range
    const long long us = std::llround(std::clamp(micros, -far, far));
    // For -0.03f, us is -30000 and from_low is 110000, so the bin is 11, whose low edge is -30 ms.
    const long long from_low = us - histogram_low_ms * micro_per_ms;
    const long long width = histogram_bin_ms * micro_per_ms;
    // Floor division: errors below the low edge go to the first bin.
    const long long bin = from_low >= 0 ? from_low / width : -1;
    return static_cast<std::size_t>(
        std::clamp<long long>(bin, 0, static_cast<long long>(histogram_bins) - 1));
}

TimingSummary summarise(std::span<const TimedHit> hits) {
    TimingSummary summary;
    summary.hits = hits.size();
    if (hits.empty()) return summary;
    double sum = 0.0;
    for (const TimedHit& hit : hits) {
        sum += static_cast<double>(hit.error) * 1000.0;
        summary.histogram[histogram_bin(hit.error)] += 1;
    }
    const double n = static_cast<double>(hits.size());
    summary.mean_ms = sum / n;
    // The spread needs the finished mean, so the hits are walked twice.
    double squares = 0.0;
    for (const TimedHit& hit : hits) {
        const double off = static_cast<double>(hit.error) * 1000.0 - summary.mean_ms;
        squares += off * off;
    }
    summary.spread_ms = std::sqrt(squares / n);
    return summary;
}

}  // namespace velorin
