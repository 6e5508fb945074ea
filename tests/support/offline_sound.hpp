#pragma once
// Pulling an offline sound system as a device would, and the loudest sample
// of what it gave.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "audio/system/sound_system.hpp"

namespace velorin::testing {

// `frames` of 48 kHz stereo output, pulled in blocks of 480 frames.
inline std::vector<float> render(SoundSystem& system, std::size_t frames) {
    std::vector<float> out(frames * 2);
    for (std::size_t done = 0; done < frames; done += 480) {
        system.render(
            std::span(out.data() + done * 2, std::min<std::size_t>(480, frames - done) * 2));
    }
    return out;
}

inline float peak(const std::vector<float>& samples) {
    float p = 0.0f;
    for (float s : samples) p = std::max(p, std::fabs(s));
    return p;
}

}  // namespace velorin::testing
