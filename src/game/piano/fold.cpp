#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "game/piano/keyboard.hpp"
#include "game/piano/piano_chart.hpp"

namespace velorin {

namespace {

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

std::int32_t round_pitch(float pitch) {
    if (std::isnan(pitch)) return 0;
    // Far beyond anything audible; keeps the arithmetic below in range.
    constexpr float limit = 1000000.0f;
    return static_cast<std::int32_t>(std::round(std::clamp(pitch, -limit, limit)));
}

std::int32_t choose_base(const std::vector<std::int32_t>& pitches, std::uint32_t keys) {
    if (pitches.empty()) return -21;
    const std::int64_t span = static_cast<std::int64_t>(keys) - 1;  // the highest key
    std::vector<std::int64_t> sorted(pitches.begin(), pitches.end());
    std::sort(sorted.begin(), sorted.end());
    const std::int64_t lo = sorted.front();
    const std::int64_t hi = sorted.back();
    const std::int64_t first = 12 * floor_div(lo + 21, 12) - 45;
    const double middle = (static_cast<double>(lo) + static_cast<double>(hi)) / 2.0;

    const auto covered = [&](std::int64_t base) {
        const auto from = std::lower_bound(sorted.begin(), sorted.end(), base);
        const auto to = std::upper_bound(sorted.begin(), sorted.end(), base + span);
        return static_cast<std::int64_t>(to - from);
    };

    // The bases lie on a grid of octaves from `first` up to `hi`. Every pitch is
    // covered by at most three of them, and the best base covers at least one
    // pitch, so only the bases around each pitch need to be tried.
    std::vector<std::int64_t> candidates;
    std::int64_t previous = 0;
    bool have_previous = false;
    for (const std::int64_t pitch : sorted) {
        if (have_previous && pitch == previous) continue;
        have_previous = true;
        previous = pitch;
        const std::int64_t lowest =
            first + 12 * std::max<std::int64_t>(0, -floor_div(first - (pitch - span), 12));
        for (std::int64_t base = lowest; base <= pitch && base <= hi; base += 12)
            candidates.push_back(base);
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

    std::int64_t best = candidates.front();
    std::int64_t best_count = -1;
    double best_distance = 0;
    for (const std::int64_t base : candidates) {
        const std::int64_t count = covered(base);
        const double distance =
            std::fabs(static_cast<double>(base) + static_cast<double>(span) / 2.0 - middle);
        // Candidates ascend, so keeping the first of an exact tie keeps the lower base.
        if (count > best_count || (count == best_count && distance < best_distance)) {
            best = base;
            best_count = count;
            best_distance = distance;
        }
    }
    return static_cast<std::int32_t>(best);
}

std::uint32_t whole_range_keys(const std::vector<std::int32_t>& pitches) {
    if (pitches.empty()) return piano_keys;
    const auto [lo, hi] = std::minmax_element(pitches.begin(), pitches.end());
    // From the C at or below the lowest pitch, whole octaves up to a C at or
    // above the highest (pitch 3 is a C).
    const std::int64_t low_c = 12 * floor_div(static_cast<std::int64_t>(*lo) - 3, 12) + 3;
    const std::int64_t octaves = floor_div(static_cast<std::int64_t>(*hi) - low_c + 11, 12);
    const std::int64_t keys = 12 * std::max<std::int64_t>(octaves, 1) + 1;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(keys, piano_keys, max_piano_keys));
}

std::pair<std::uint32_t, bool> fold(std::int32_t pitch, std::int32_t base, std::uint32_t keys) {
    const std::int64_t span = static_cast<std::int64_t>(keys) - 1;
    const std::int64_t p = pitch;
    const std::int64_t b = base;
    std::int64_t folded = p;
    if (p < b) {
        folded = p + 12 * floor_div(b - p + 11, 12);
    } else if (p > b + span) {
        folded = p - 12 * floor_div(p - b - span + 11, 12);
    }
    return {static_cast<std::uint32_t>(folded - b), folded != p};
}

}  // namespace velorin
