#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velorin {

struct PanGains {
    float left = 0.0f;
    float right = 0.0f;

    bool operator==(const PanGains&) const = default;
};

// Constant-power pan: p clamped to [-1, 1], angle (p + 1)*pi/4, gains
// (cos, sin); the centre gives 0.7071 on each side.
PanGains pan_gains(float pan);

// The same law scaled so that the centre gives (1, 1).
PanGains relative_pan_gains(float pan);

// Adds a mono source into an interleaved stereo buffer from `start_frame` on,
// growing the buffer with silence as needed. Frames at or after `limit_frame`
// (when given) are dropped.
void mix_mono_into_stereo(std::vector<float>& buffer, std::span<const float> source,
                          std::uint64_t start_frame, float left_gain, float right_gain,
                          std::optional<std::uint64_t> limit_frame = std::nullopt);

}  // namespace velorin
