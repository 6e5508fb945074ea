#pragma once

#include <cstdint>

namespace velorin {

// Hash of three words to a float in [0, 1). Humanize, jitter and noise use it so
// that a song renders the same every time.
float unit(std::uint32_t a, std::uint32_t b, std::uint32_t c);

struct JitterOffsets {
    float pitch = 0.0f;   // steps added to the pitch
    float volume = 1.0f;  // factor on the volume
};

// (2*unit(k,0,0) - 1)*pitch_spread and 1 + (2*unit(k,1,0) - 1)*volume_spread.
JitterOffsets sound_jitter(float pitch_spread, float volume_spread, std::uint32_t key);

}  // namespace velorin
