#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "song/model/curve.hpp"

namespace velorin {

// Table-driven stand-ins for the transcendental functions the voices need every
// sample. Each table is built once per process and read-only afterwards, so
// render workers share them freely.
namespace fast {

inline constexpr std::size_t shape_steps = 2048;
inline constexpr std::size_t exp2_steps = 1024;
inline constexpr std::size_t tanh_steps = 8192;
inline constexpr float tanh_limit = 10.0f;  // tanh(10) rounds to 1 in float

struct Tables {
    float ease_in[shape_steps + 1];
    float ease_out[shape_steps + 1];
    float ease[shape_steps + 1];
    float exp2[exp2_steps + 1];  // 2^(i/steps)
    float tanh[tanh_steps + 1];  // tanh(i*limit/steps)
    std::int32_t shape_top = shape_steps;
};

Tables build_tables();

// Built on first use (thread-safe); inline so the hot loops only pay for the
// guard check.
inline const Tables& tables() {
    static const Tables built = build_tables();
    return built;
}

inline float lerp_table(const float* table, std::size_t steps, float position) {
    const float scaled = position * static_cast<float>(steps);
    auto i = static_cast<std::size_t>(scaled);
    if (i >= steps) return table[steps];
    const float f = scaled - static_cast<float>(i);
    return table[i] + (table[i + 1] - table[i]) * f;
}

// The curve's shape s(t) for t in [0, 1] (clamped).
inline float shape(Curve curve, float t) {
    if (!(t > 0.0f)) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    if (!curve.ease_in && !curve.ease_out) return t;
    const Tables& tab = tables();
    const float* table = curve.ease_in ? (curve.ease_out ? tab.ease : tab.ease_in) : tab.ease_out;
    return lerp_table(table, shape_steps, t);
}

// shape(curve, t[i]) for a block of positions: the table is chosen once and
// the loop has no branch, so a block of envelope costs a few loads a sample.
inline void shape_block(Curve curve, const float* __restrict t, float* __restrict out,
                        std::size_t count) {
    if (!curve.ease_in && !curve.ease_out) {
        for (std::size_t i = 0; i < count; ++i) {
            const float low = t[i] > 0.0f ? t[i] : 0.0f;
            out[i] = low > 1.0f ? 1.0f : low;
        }
        return;
    }
    const Tables& tab = tables();
    const float* __restrict table =
        curve.ease_in ? (curve.ease_out ? tab.ease : tab.ease_in) : tab.ease_out;
    // Read at run time: with a constant the compiler folds the masks below
    // back into a branch and the loop no longer vectorises.
    const std::int32_t top = tab.shape_top;
    const float steps = static_cast<float>(top);
    const float end = table[top];
    for (std::size_t i = 0; i < count; ++i) {
        const float v = t[i];
        const float low = v > 0.0f ? v : 0.0f;
        const float x = low > 1.0f ? 1.0f : low;
        const float scaled = x * steps;
        const auto whole = static_cast<std::int32_t>(scaled);
        const std::int32_t inside = whole < top ? -1 : 0;
        const std::int32_t k = (whole & inside) | ((top - 1) & ~inside);
        const std::int32_t next = k + 1;
        const float a = table[k];
        const float b = table[next];
        const float value = a + (b - a) * (scaled - static_cast<float>(k));
        out[i] = whole < top ? value : end;
    }
}

// 2^x for the moderate exponents of pitch offsets.
inline float exp2(float x) {
    if (!(x > -120.0f)) return 0.0f;
    if (x > 120.0f) x = 120.0f;
    const float whole = std::floor(x);
    const float fraction = lerp_table(tables().exp2, exp2_steps, x - whole);
    // 2^whole built from its exponent bits; whole lies in [-120, 120].
    const auto bits = static_cast<std::uint32_t>(static_cast<int>(whole) + 127) << 23;
    return fraction * std::bit_cast<float>(bits);
}

inline float tanh(float x) {
    if (std::isnan(x)) return x;
    const float a = std::fabs(x);
    const float y = a >= tanh_limit ? 1.0f : lerp_table(tables().tanh, tanh_steps, a / tanh_limit);
    return x < 0.0f ? -y : y;
}

}  // namespace fast
}  // namespace velorin
