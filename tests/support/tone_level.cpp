/*
 * Runs the windowed left channel through a two-state resonator tuned to the frequency and scales
 * what is left in it to an amplitude.
 */
#include "support/tone_level.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velorin {

double tone_level(std::span<const float> samples, double rate, double frequency, std::size_t first,
                  std::size_t count) {
    // A `first` past the end gives 0 here, where the unsigned subtraction would wrap.
    count = std::min(count, samples.size() / 2 > first ? samples.size() / 2 - first : 0);
    // One frame would make the window divide by zero.
    if (count < 2) return 0.0;
    const double w = 2.0 * std::numbers::pi * frequency / rate;
    const double coefficient = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0, window_sum = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                                   static_cast<double>(count - 1));
        window_sum += window;
        const double s = samples[2 * (first + i)] * window + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    // Rounding can leave the power just below zero. Half a sine's amplitude lies at the negative
    // frequency, hence the 2.
    return 2.0 * std::sqrt(std::max(power, 0.0)) / window_sum;
}

}  // namespace velorin
