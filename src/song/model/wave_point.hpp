#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "song/model/curve.hpp"

namespace velorin {

// One point of a drawn wave, a note curve or a tempo map. The curve shapes the
// span that starts at this point and runs to the next one; the last point's
// curve only matters for the wrap-around of a periodic wave.
struct WavePoint {
    float x = 0.0f;
    float y = 0.0f;
    Curve curve = kEase;

    bool operator==(const WavePoint&) const = default;
};

// Breakpoint evaluation: held flat before the first and after the last point.
float sample_envelope(std::span<const WavePoint> points, float x);

// Periodic evaluation over one period x in [0, 1): wraps from the last point to
// the first point of the next period.
float sample_wave_at(std::span<const WavePoint> points, float x);

// n samples of one period, sample i at x = i/n.
std::vector<float> sample_wave(std::span<const WavePoint> points, std::size_t n);

}  // namespace velorin
