/*
 * Hashes three words to a fraction without keeping state, so equal inputs repeat equal jitter.
 */
#include "song/model/random.hpp"

namespace velorin {

namespace {

constexpr std::uint32_t kGolden = 0x9E3779B9u;

// Zero maps to zero here, which is why callers add kGolden first.
std::uint32_t mix(std::uint32_t x) {
    x ^= x >> 16;
    x *= 569420461u;
    x ^= x >> 15;
    x *= 1935289751u;
    return x;
}

}  // namespace

float unit(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    // Chaining from c through b to a makes the order of the arguments matter.
    const std::uint32_t c2 = mix(c + kGolden);
    const std::uint32_t b2 = mix((b ^ c2 ^ (c2 >> 15)) + kGolden);
    const std::uint32_t a2 = mix((a ^ b2 ^ (b2 >> 15)) + kGolden);
    // 24 bits of the hash scaled into [0, 1).
    const std::uint32_t bits = ((a2 >> 8) ^ (a2 >> 23)) & 0xFFFFFFu;
    // A float holds 24-bit integers exactly, so the largest result is 16777215/16777216, still
    // below 1.
    return static_cast<float>(bits) * (1.0f / 16777216.0f);
}

JitterOffsets sound_jitter(float pitch_spread, float volume_spread, std::uint32_t key) {
    return {(2.0f * unit(key, 0, 0) - 1.0f) * pitch_spread,
            1.0f + (2.0f * unit(key, 1, 0) - 1.0f) * volume_spread};
}

}  // namespace velorin
