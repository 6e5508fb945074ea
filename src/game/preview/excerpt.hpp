#pragma once
// The part of a song the song list plays as its preview: 12 s from the
// song's `@preview` second when it gives one, else from 35 % of its length,
// faded in over 0.5 s and out over 1 s so that it loops without a click.
#include <optional>
#include <span>
#include <vector>

namespace velorin::preview {

inline constexpr float excerpt_seconds = 12.0f;
inline constexpr float fade_in_seconds = 0.5f;
inline constexpr float fade_out_seconds = 1.0f;
inline constexpr float default_start_fraction = 0.35f;

// Where the excerpt starts in a song of `length` seconds: `chosen` when
// given, else 35 % in; moved earlier so that the excerpt ends with the song,
// and never before 0.
float excerpt_start(float length, std::optional<float> chosen);

// The excerpt of interleaved stereo `mix` at `rate` frames per second, from
// `start` seconds for 12 s (less when the mix ends before), with its fades.
std::vector<float> excerpt(std::span<const float> mix, unsigned rate, float start);

}  // namespace velorin::preview
