/*
 * Keeps at most one voice handle per key while the sound system plays the matching source. A key
 * change releases the old voice before a new one may start, and advance ages the held voices and
 * lowers their gain.
 */
#include "game/piano/piano_voices.hpp"

#include <algorithm>
#include <cstdio>

#include "audio/mixer/voice_source.hpp"
#include "audio/synth/resolve.hpp"
#include "song/track/multisong/program.hpp"

namespace velorin {

const Sample* PianoSoundBank::find_sample(std::string_view name) const {
    return program_ ? program_->resolve_sample(name) : nullptr;
}

const std::vector<WavePoint>* PianoSoundBank::find_wave(std::string_view name) const {
    if (!program_) return nullptr;
    const Wave* wave = program_->resolve_wave(name);
    return wave ? &wave->points : nullptr;
}

// The system and the bank are kept by reference, so both must outlive this object.
PianoVoices::PianoVoices(SoundSystem& system, const SoundBank& bank, Instrument instrument,
                         std::int32_t base, float gain)
    : system_(system), bank_(bank), instrument_(std::move(instrument)), base_(base), gain_(gain) {}

PianoVoices::~PianoVoices() {
    silence();
}

void PianoVoices::changed(std::uint32_t key, bool down) {
    if (key >= max_piano_keys) return;
    if (voices_[key]) {
        voices_[key]->handle.release();
        voices_[key].reset();
    }
    // The release above comes first, so a key going up lets its voice go even when no sound system
    // is present.
    if (!down || !system_.present()) return;
    auto voice = sound_sustained(bank_, instrument_.name,
                                 static_cast<float>(base_ + static_cast<std::int32_t>(key)));
    if (!voice) {
        std::fprintf(stderr, "Piano key sound failed: %s\n", voice.error().display().c_str());
        return;
    }
    // Set before play, so the voice starts at the chosen level.
    voice->second.set_gain(gain_);
    voices_[key] = Sounding{voice->second, 0.0f};
    system_.play(std::make_unique<VoiceSource>(std::move(voice->first), 1.0f));
}

void PianoVoices::silence() {
    for (auto& voice : voices_) {
        if (voice) voice->handle.release();
        voice.reset();
    }
}

void PianoVoices::advance(float dt) {
    for (auto& voice : voices_) {
        if (!voice) continue;
        voice->age += dt;
        if (instrument_.fade > 0.0f) {
            // With a fade of 4 s, a voice aged 1 s has 0.75 left and plays at 0.5625 of gain_. A
            // fully faded voice keeps its slot until its key changes or silence runs.
            const float left = std::max(1.0f - voice->age / instrument_.fade, 0.0f);
            voice->handle.set_gain(gain_ * left * left);
        }
    }
    system_.collect();
}

}  // namespace velorin
