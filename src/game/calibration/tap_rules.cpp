/*
 * Reduces tap times to signed errors and those errors to a median, a spread and a verdict. The
 * errors from the matching step feed the summary, which reads its figures from one interpolating
 * quantile function. No state is kept between calls, and the click times must be in ascending
 * order.
 */
#include "game/calibration/tap_rules.hpp"

#include <algorithm>
#include <cmath>

#include "store/settings.hpp"

namespace velorin {

std::vector<double> tap_errors_ms(std::span<const double> taps, std::span<const double> clicks,
                                  std::size_t count_in) {
    std::vector<double> errors;
    if (clicks.empty()) return errors;
    std::vector<bool> answered(clicks.size(), false);
    for (const double tap : taps) {
        // The first click not before the tap, or the one before it when nearer.
        auto nearest = std::lower_bound(clicks.begin(), clicks.end(), tap);
        // With clicks at 0.6 and 1.2, a tap at 0.85 first finds 1.2, then steps back because 0.25
        // is less than 0.35. An exact tie stays with the later click. A tap past the end steps
        // back to the last click, which exists because empty input has returned.
        if (nearest == clicks.end() ||
            (nearest != clicks.begin() && tap - *(nearest - 1) < *nearest - tap))
            --nearest;
        const auto index = static_cast<std::size_t>(nearest - clicks.begin());
        // The first tap keeps its click even when a later one lies nearer.
        if (index < count_in || answered[index]) continue;
        answered[index] = true;
        errors.push_back((tap - *nearest) * 1000.0);
    }
    return errors;
}

std::optional<double> quantile(std::vector<double> values, double q) {
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    // For four values and q = 0.75 the rank is 2.25, a quarter of the way from values[2] to
    // values[3].
    const double rank = std::clamp(q, 0.0, 1.0) * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(rank));
    // At q = 1 there is no higher rank, so the last value is used twice.
    const std::size_t above = std::min(below + 1, values.size() - 1);
    const double part = rank - static_cast<double>(below);
    return values[below] + (values[above] - values[below]) * part;
}

TapSummary summarize_taps(std::span<const double> errors_ms) {
    const std::vector<double> values(errors_ms.begin(), errors_ms.end());
    TapSummary summary;
    summary.taps = values.size();
    if (values.empty()) return summary;
    summary.median_ms = *quantile(values, 0.5);
    summary.spread_ms = *quantile(values, 0.75) - *quantile(values, 0.25);
    // Filled in whatever the verdict, so callers must check the verdict before using it. A median
    // of 12.5 rounds to 13.
    summary.offset_ms = static_cast<std::int32_t>(std::clamp(std::lround(summary.median_ms),
                                                             long{Settings::min_note_offset_ms},
                                                             long{Settings::max_note_offset_ms}));
    // The count is tested first, so few and scattered taps are reported as too few.
    if (summary.taps < min_calibration_taps) {
        summary.verdict = TapVerdict::too_few;
    } else if (summary.spread_ms > max_calibration_spread_ms) {
        summary.verdict = TapVerdict::too_spread;
    } else {
        summary.verdict = TapVerdict::use;
    }
    return summary;
}

}  // namespace velorin
