/*
 * Turns volume settings into gains on a decibel scale and bends loud samples towards 1.
 */
#include "audio/mixer/loudness.hpp"

#include <algorithm>
#include <cmath>

namespace velorin {

float loudness_in(float v, float range_db) {
    if (std::isnan(v)) return 0.0f;
    v = std::clamp(v, 0.0f, 1.0f);
    // Without this, a setting of 0 would still give a gain of 0.01 over 40 dB.
    if (v == 0.0f) return 0.0f;
    return std::pow(10.0f, (v - 1.0f) * range_db / 20.0f);
}

float loudness(float v) {
    return loudness_in(v, 40.0f);
}

float soft_clip_bend(float x) {
    constexpr float room = 0.19999999f;
    const float magnitude = std::fabs(x);
    return std::copysign(soft_clip_knee + room * std::tanh((magnitude - soft_clip_knee) / room), x);
}

}  // namespace velorin
