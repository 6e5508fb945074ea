#pragma once
// log1p of the magnitudes of each frame, one per bin of every frame: the hot loop of
// onset detection. The library's log1pf is not vectorised and costs a few
// tens of nanoseconds per call, most of the analysis time; this one works in
// double precision with plain arithmetic that the compiler can vectorise, and
// its result rounds to within one unit in the last place of the float log1p.
#include <bit>
#include <cstddef>
#include <cstdint>

namespace velorin::recording {

// log1p(m) for a magnitude m >= 0.
inline float log1p_magnitude(float m) {
    // log(x) with x = 1 + m >= 1, written x = 2^k · y with y in [√½, √2):
    // log x = k·ln 2 + 2·atanh(s), s = (y − 1)/(y + 1), |s| < 0.172, whose
    // odd series to s^11 is exact to about 1e-11, far below float rounding.
    // Rounding 1 + m to double costs at most 2^-53, below a float's
    // resolution of the result for every m from 2^-24 up.
    const double x = 1.0 + static_cast<double>(m);
    constexpr std::uint64_t sqrt_half = 0x3fe6a09e667f3bcdull;  // the bits of √½
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    // Above the bits of √½ by k in the exponent field (x >= 1, so no borrow).
    const std::uint64_t above = bits - sqrt_half;
    const std::uint64_t k_bits = above >> 52;
    // k as a double without an integer conversion: 2^52 + k, less 2^52.
    const double k = std::bit_cast<double>(k_bits | 0x4330000000000000ull) - 4503599627370496.0;
    const double y = std::bit_cast<double>(bits - (k_bits << 52));
    const double s = (y - 1.0) / (y + 1.0);
    const double s2 = s * s;
    const double series =
        s *
        (2.0 + s2 * (2.0 / 3 + s2 * (2.0 / 5 + s2 * (2.0 / 7 + s2 * (2.0 / 9 + s2 * (2.0 / 11))))));
    const double result = k * 0.69314718055994530942 + series;
    // Below 2^-24, log1p(m) rounds to m; infinity and values that are not
    // numbers stay as they are. Chosen with a bit mask rather than a branch
    // so that the loop over a spectrum stays vectorised.
    const auto m_bits = std::bit_cast<std::uint32_t>(m);
    const auto result_bits = std::bit_cast<std::uint32_t>(static_cast<float>(result));
    const std::uint32_t keep =
        0u - static_cast<std::uint32_t>((m_bits < 0x33800000u) | (m_bits >= 0x7f800000u));
    return std::bit_cast<float>((m_bits & keep) | (result_bits & ~keep));
}

}  // namespace velorin::recording
