#pragma once

#include <optional>
#include <string_view>

namespace velorin {

// Interpolation shape of a span, stored as its two easing flags.
//   linear   t
//   ease-in  1 - cos(t*pi/2)
//   ease-out sin(t*pi/2)
//   ease     (1 - cos(t*pi))/2      (the default wherever a curve is optional)
struct Curve {
    bool ease_in = true;
    bool ease_out = true;

    // s(t) for t in [0, 1].
    float shape(float t) const;
    // a + (b - a)*s(t), computed as one fused multiply-add.
    float interpolate(float a, float b, float t) const;

    bool operator==(const Curve&) const = default;
};

inline constexpr Curve kLinear{false, false};
inline constexpr Curve kEaseIn{true, false};
inline constexpr Curve kEaseOut{false, true};
inline constexpr Curve kEase{true, true};

// "linear", "ease-in", "ease-out" or "ease".
std::string_view curve_name(Curve curve);
std::optional<Curve> curve_from_name(std::string_view name);

}  // namespace velorin
