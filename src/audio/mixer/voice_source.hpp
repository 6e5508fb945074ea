#pragma once
// A synthesised voice as a mixer source: 44100 Hz mono times a gain (the
// master gain of cues, the fade of piano keys). Held voices are steered
// through their VoiceHandle.
#include "audio/mixer/source.hpp"
#include "audio/synth/voice.hpp"

namespace velorin {

class VoiceSource : public Source {
  public:
    VoiceSource(Voice voice, float gain) : voice_(std::move(voice)), gain_(gain) {}

    std::size_t fill(std::span<float> out) override {
        const std::size_t got = voice_.fill(out);
        if (gain_ != 1.0f) {
            for (std::size_t i = 0; i < got; ++i) out[i] *= gain_;
        }
        return got;
    }
    unsigned rate() const override { return Voice::sample_rate(); }
    unsigned channels() const override { return 1; }

  private:
    Voice voice_;
    float gain_;
};

}  // namespace velorin
