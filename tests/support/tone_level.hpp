#pragma once
// How loud one frequency is in a stretch of sound: the amplitude of a sine
// of that frequency (Goertzel's filter over a Hann window), so a test can
// tell one note from another in a mix.
#include <cstddef>
#include <span>

namespace velorin {

// The amplitude at `frequency` Hz of the left channel of interleaved stereo
// `samples` at `rate` frames per second, over frames [first, first + count).
double tone_level(std::span<const float> samples, double rate, double frequency, std::size_t first,
                  std::size_t count);

}  // namespace velorin
