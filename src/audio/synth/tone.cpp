/*
 * Builds a tone as an ordinary ramped Voice: one sine harmonic, a pitch line for the glide and a
 * decay stage for the fade, all rendered later by the voice code.
 */
#include "audio/synth/tone.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "audio/synth/wavetable.hpp"

namespace velorin {

float Tone::decay_seconds(float decay, float duration_seconds) {
    if (!(decay >= 0.0f && decay < 1.0f)) return 0.0f;
    // 60 dB is a factor of 1000 in amplitude. A decay of 0.999 gives 6.9078 / (0.0010005 * 44100),
    // about 0.157 s.
    constexpr float ln_1000 = 6.9077554f;
    return std::min(ln_1000 / (-std::log(decay) * 44100.0f), duration_seconds);
}

Voice Tone::make(std::chrono::nanoseconds duration, float frequency, float glide, float volume,
                 float decay) {
    const float seconds = static_cast<float>(std::chrono::duration<double>(duration).count());
    Sound sound;
    sound.harmonics = {Harmonic{"sine", 1.0f, 1.0f, 0.0f}};
    sound.attack = Envelope{0.0f, kEase};
    sound.decay = Envelope{decay_seconds(decay, seconds), kEase};
    sound.release = Envelope{0.0f, kEase};
    sound.sustain = 1.0f;
    sound.noise = 0.0f;
    // Voice::render_block halves its output, so the doubling makes the given volume the tone's
    // peak.
    sound.volume = 2.0f * volume;
    std::vector<WavePoint> pitch;
    if (glide == 0.0f) {
        pitch = {WavePoint{0.0f, frequency, kEase}};
    } else {
        // 440 Hz with a glide of 100 over 0.5 s ends at 490 Hz.
        pitch = {WavePoint{0.0f, frequency, kLinear},
                 WavePoint{1.0f, frequency + glide * seconds, kLinear}};
    }
    static const WavetableList sine = std::make_shared<const std::vector<Wavetable>>(
        std::vector<Wavetable>{*builtin_wavetable("sine")});
    return Voice::ramped(std::move(sound), std::move(pitch), {WavePoint{0.0f, 1.0f, kEase}},
                         duration)
        .with_tables(sine);
}

}  // namespace velorin
