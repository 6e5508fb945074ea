/*
 * Fills the lookup tables in double precision and rounds each entry to float.
 */
#include "audio/synth/fast_math.hpp"

#include <numbers>

namespace velorin::fast {

Tables build_tables() {
    Tables t{};
    constexpr double pi = std::numbers::pi;
    // The end index is included because interpolation reads entry i + 1, so 2048 steps need 2049
    // entries.
    for (std::size_t i = 0; i <= shape_steps; ++i) {
        const double x = static_cast<double>(i) / shape_steps;
        t.ease_in[i] = static_cast<float>(1.0 - std::cos(x * pi / 2.0));
        t.ease_out[i] = static_cast<float>(std::sin(x * pi / 2.0));
        t.ease[i] = static_cast<float>((1.0 - std::cos(x * pi)) / 2.0);
    }
    for (std::size_t i = 0; i <= exp2_steps; ++i) {
        t.exp2[i] = static_cast<float>(std::exp2(static_cast<double>(i) / exp2_steps));
    }
    for (std::size_t i = 0; i <= tanh_steps; ++i) {
        // Holds non-negative arguments only; the lookup restores the sign.
        t.tanh[i] = static_cast<float>(std::tanh(static_cast<double>(i) * tanh_limit / tanh_steps));
    }
    return t;
}

}  // namespace velorin::fast
