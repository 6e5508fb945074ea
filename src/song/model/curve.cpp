/*
 * Evaluates a span's easing from its two flags and converts those flags to and from their written
 * names.
 */
#include "song/model/curve.hpp"

#include <cmath>

namespace velorin {

namespace {
// Single-precision pi/2 and pi, so every renderer shapes spans identically.
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
}  // namespace

float Curve::shape(float t) const {
    // Both flags set must be tested first, since either single-flag test below would also accept
    // that curve.
    if (ease_in && ease_out) return (1.0f - std::cos(t * kPi)) / 2.0f;
    if (ease_in) return 1.0f - std::cos(t * kHalfPi);
    if (ease_out) return std::sin(t * kHalfPi);
    return t;
}

float Curve::interpolate(float a, float b, float t) const {
    // With finite ends, t = 0 gives exactly a, because each shape starts at 0.
    return std::fma(b - a, shape(t), a);
}

std::string_view curve_name(Curve curve) {
    if (curve.ease_in && curve.ease_out) return "ease";
    if (curve.ease_in) return "ease-in";
    if (curve.ease_out) return "ease-out";
    return "linear";
}

// Matching is exact and case-sensitive; any other word yields nullopt.
std::optional<Curve> curve_from_name(std::string_view name) {
    if (name == "linear") return kLinear;
    if (name == "ease-in") return kEaseIn;
    if (name == "ease-out") return kEaseOut;
    if (name == "ease") return kEase;
    return std::nullopt;
}

}  // namespace velorin
