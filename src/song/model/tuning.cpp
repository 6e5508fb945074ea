/*
 * Turns step numbers into frequency ratios and moves whole steps onto a scale. Both split a pitch
 * into a period and a position inside it, rounding down so that negative pitches work like
 * positive ones.
 */
#include "song/model/tuning.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velorin {

namespace {
std::vector<float> equal_steps(std::uint32_t n) {
    const std::uint32_t count = std::max<std::uint32_t>(n, 1);
    std::vector<float> steps;
    steps.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Step i is 2^(i/count), so step 7 of 12 is about 1.498.
        steps.push_back(static_cast<float>(std::exp2(static_cast<double>(i) / count)));
    }
    return steps;
}
}  // namespace

std::vector<float> Tuning::twelve_tone_steps() {
    return equal_steps(12);
}

Tuning Tuning::standard() {
    return Tuning{};
}

Tuning Tuning::equal(std::uint32_t n) {
    Tuning tuning;
    tuning.steps = equal_steps(n);
    tuning.period = 2.0f;
    return tuning;
}

float Tuning::ratio(float pitch) const {
    const std::size_t count = std::max<std::size_t>(steps.size(), 1);
    const float n = static_cast<float>(count);
    // Pitch 14 with 12 steps gives k = 1 and r = 2; pitch -1 gives k = -1 and r = 11.
    float k = std::floor(pitch / n);
    float r = pitch - k * n;
    // Rounding can leave r a hair outside [0, n): a pitch just below 0 gives
    // r == n, which would read as step n (out of range) and drop an octave.
    if (r >= n) {
        r -= n;
        k += 1.0f;
    } else if (r < 0.0f) {
        r += n;
        k -= 1.0f;
    }
    const float i = std::floor(r);
    const float f = r - i;
    // Out-of-range indices (and NaN) count as a ratio of 1.
    auto step = [&](float index) -> float {
        if (!(index >= 0.0f && index < static_cast<float>(steps.size()))) return 1.0f;
        return steps[static_cast<std::size_t>(index)];
    };
    const float here = step(i);
    const float base = std::pow(period, k) * here;
    if (f == 0.0f) return base;
    // A fractional pitch moves between neighbouring steps by equal ratios, not equal differences.
    // After the last step the neighbour is the first step of the next period, hence the factor
    // period.
    const float next_index = i + 1.0f;
    const float next = next_index < static_cast<float>(steps.size())
                           ? step(next_index)
                           : period * (steps.empty() ? 1.0f : steps.front());
    return base * std::pow(next / here, f);
}

float pitch_to_frequency_in(const Tuning& tuning, float pitch, float reference) {
    return reference * tuning.ratio(pitch);
}

std::int32_t Scale::snap(std::int32_t pitch, std::int32_t grid) const {
    if (slots.empty()) return pitch;
    // The 64-bit type lets the lowest 32-bit grid be negated and keeps the sums below from
    // overflowing.
    const std::int64_t g = grid == 0 ? 1 : std::abs(static_cast<std::int64_t>(grid));
    const std::int64_t p = pitch;
    // % keeps the sign of p, so g is added to bring r into 0..g-1: pitch -1 with grid 12 gives 11.
    const std::int64_t r = ((p % g) + g) % g;
    const std::int64_t base = p - r;
    std::int64_t best = 0;
    std::int64_t best_distance = std::numeric_limits<std::int64_t>::max();
    for (std::uint32_t slot : slots) {
        const std::int64_t s = slot;
        // The neighbouring periods count too. With slots 0, 4, 7 and grid 12, pitch 11 goes to 12,
        // not 7, while pitch 14 lies midway between 12 and 16 and goes to 12.
        for (std::int64_t c : {s - g, s, s + g}) {
            const std::int64_t distance = std::abs(r - c);
            if (distance < best_distance || (distance == best_distance && c < best)) {
                best = c;
                best_distance = distance;
            }
        }
    }
    const std::int64_t result = base + best;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(result, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
}

}  // namespace velorin
