#pragma once
// How the track writer spells numbers, curves and point lists.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "song/model/curve.hpp"
#include "song/model/wave_point.hpp"

namespace velorin {

// A whole value as a whole number without a decimal point, anything else in
// the shortest decimal form that reads back as the same 32-bit float, never
// with an exponent. NaN is written 0; infinities as "inf" and "-inf", which
// the reader takes back.
std::string trim_float(float value);
void append_float(std::string& out, float value);

// Nothing for `ease`, else a space and the curve's name.
std::string_view curve_suffix(Curve curve);

// "{x} {y}{curve}" per point, joined with ", ".
void append_points(std::string& out, std::span<const WavePoint> points);

// Numbers separated by single spaces.
void append_floats(std::string& out, std::span<const float> values);

void append_uint(std::string& out, std::uint64_t value);

}  // namespace velorin

namespace velorin {

// Floats in IEEE total order (-NaN < -inf < ... < -0 < +0 < ... < +inf < NaN),
// for stable sorts that must not trip over NaN.
bool float_total_before(float a, float b);

}  // namespace velorin
