/*
 * Computes stereo gains from a pan position and mixes mono audio into an interleaved stereo buffer
 * that grows on demand.
 */
#include "audio/synth/pan.hpp"

#include <algorithm>
#include <cmath>

namespace velorin {

PanGains pan_gains(float pan) {
    // NaN is centred first because std::clamp would pass it through.
    if (std::isnan(pan)) pan = 0.0f;
    const float p = std::clamp(pan, -1.0f, 1.0f);
    const float theta = (p + 1.0f) * 0.7853982f;
    return PanGains{std::cos(theta), std::sin(theta)};
}

PanGains relative_pan_gains(float pan) {
    const PanGains g = pan_gains(pan);
    // Dividing by cos(pi/4) lifts the centre to 1, so a hard pan reaches about 1.414 on its side.
    return PanGains{g.left / 0.70710677f, g.right / 0.70710677f};
}

void mix_mono_into_stereo(std::vector<float>& buffer, std::span<const float> source,
                          std::uint64_t start_frame, float left_gain, float right_gain,
                          std::optional<std::uint64_t> limit_frame) {
    std::uint64_t count = source.size();
    if (limit_frame) {
        // Returning here also keeps the unsigned subtraction below from wrapping. A start of 90
        // with a limit of 100 leaves 10 frames.
        if (start_frame >= *limit_frame) return;
        count = std::min<std::uint64_t>(count, *limit_frame - start_frame);
    }
    if (count == 0) return;
    // Frames beyond what a buffer can address are dropped rather than wrapped.
    const std::uint64_t addressable = buffer.max_size() / 2;
    if (start_frame >= addressable) return;
    count = std::min<std::uint64_t>(count, addressable - start_frame);
    const std::uint64_t end_frame = start_frame + count;
    // The cap above keeps end_frame * 2 within max_size, so the doubling cannot overflow.
    if (buffer.size() < end_frame * 2) buffer.resize(static_cast<std::size_t>(end_frame * 2), 0.0f);
    float* out = buffer.data() + start_frame * 2;
    for (std::size_t i = 0; i < count; ++i) {
        out[2 * i] += left_gain * source[i];
        out[2 * i + 1] += right_gain * source[i];
    }
}

}  // namespace velorin
