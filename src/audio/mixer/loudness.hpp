#pragma once
// The volume curve of the player's settings and the soft clip of the song mix.
#include <cmath>

namespace velorin {

// A setting v in 0..1 (clamped, NaN as 0) as a gain over `range_db`
// decibels: 0 stays 0, otherwise 10^((v - 1)·range_db/20).
float loudness_in(float v, float range_db);
// The game's 40 dB curve: 1 → 1, 0.5 → 0.1, 0.25 → 0.0316.
float loudness(float v);

// Below this the soft clip leaves a sample as it is.
inline constexpr float soft_clip_knee = 0.8f;

// The bend of the soft clip above its knee: sign(x)·(0.8 + 0.19999999·
// tanh((|x| − 0.8)/0.19999999)).
float soft_clip_bend(float x);

// Leaves |x| ≤ 0.8 as it is and bends larger values smoothly towards 1;
// NaN stays NaN. Inline: the mix runs it on every sample, nearly all of
// them below the knee.
inline float soft_clip(float x) {
    return std::fabs(x) > soft_clip_knee ? soft_clip_bend(x) : x;
}

}  // namespace velorin
