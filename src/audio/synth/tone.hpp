#pragma once
// Interface sounds: a short synthesised sine blip, built on the spot as a
// voice and played in the mixer beside the song.
#include <chrono>

#include "audio/synth/voice.hpp"

namespace velorin {

struct Tone {
    // A sine at `frequency` Hz gliding by `glide` Hz per second over the tone,
    // at voice volume 2·`volume`, fading by `decay` per sample (values outside
    // [0, 1) keep a constant level that stops at the end).
    static Voice make(std::chrono::nanoseconds duration, float frequency, float glide, float volume,
                      float decay);

    // The decay stage of a tone: the time in which a per-sample factor `decay`
    // falls by 60 dB, capped at the tone's length; 0 without decay.
    static float decay_seconds(float decay, float duration_seconds);
};

}  // namespace velorin
