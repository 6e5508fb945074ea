/*
 * Builds one period of a waveform as a float table, from a built-in name, a duty cycle or drawn
 * points. Each entry depends only on its index over n, so the last entry stops one step short of
 * the period's end and a reader wraps to entry 0. With n = 0 the first two builders return an
 * empty table.
 */
#include "audio/synth/wavetable.hpp"

#include <cmath>
#include <numbers>

namespace velorin {

std::optional<Wavetable> builtin_wavetable(std::string_view name, std::size_t n) {
    enum class Kind { sine, hill, triangle, saw, hard_square, soft_square };
    Kind kind;
    if (name == "sine")
        kind = Kind::sine;
    else if (name == "hill")
        kind = Kind::hill;
    else if (name == "triangle")
        kind = Kind::triangle;
    else if (name == "saw")
        kind = Kind::saw;
    else if (name == "hard_square")
        kind = Kind::hard_square;
    else if (name == "soft_square")
        kind = Kind::soft_square;
    else
        return std::nullopt;

    Wavetable table(n);
    const double two_pi = 2.0 * std::numbers::pi;
    for (std::size_t i = 0; i < n; ++i) {
        const double a = static_cast<double>(i) * two_pi / static_cast<double>(n);
        const double t = a / two_pi;
        // Position within the period in [0, 1), which the piecewise shapes below split into
        // segments.
        const double frac = t - std::trunc(t);
        double v = 0.0;
        switch (kind) {
            case Kind::sine:
                v = std::sin(a);
                break;
            case Kind::hill:
                // Half a sine arch stretched to [-1, 1]: -1 at the start, +1 at mid-period.
                v = 2.0 * std::fabs(std::sin(a / 2.0)) - 1.0;
                break;
            case Kind::triangle:
                // Starts at 0 like the sine: 1 at 0.25, 0 at 0.5, -1 at 0.75.
                v = frac < 0.25 ? 4.0 * frac : frac < 0.75 ? 2.0 - 4.0 * frac : 4.0 * frac - 4.0;
                break;
            case Kind::saw:
                v = 2.0 * frac - 1.0;
                break;
            case Kind::hard_square:
                v = frac < 0.5 ? 1.0 : -1.0;
                break;
            case Kind::soft_square: {
                const double s = std::sin(a);
                // Flattens the sine's peaks but reaches only half the other shapes' height: s = 1
                // gives 1.5 / 3 = 0.5.
                v = 1.5 * s / (2.0 * std::fabs(s) + 1.0);
                break;
            }
        }
        table[i] = static_cast<float>(v);
    }
    return table;
}

Wavetable pulse_table(float duty, std::size_t n) {
    Wavetable table(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The comparison is strict: duty 0.25 with n = 256 sets entries 0 to 63 high. A duty of 0
        // gives all -1, 1 or more all +1.
        table[i] = static_cast<float>(i) / static_cast<float>(n) < duty ? 1.0f : -1.0f;
    }
    return table;
}

Wavetable drawn_wavetable(std::span<const WavePoint> points, std::size_t n) {
    return sample_wave(points, n);
}

}  // namespace velorin
