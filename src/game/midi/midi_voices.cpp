/*
 * Keeps one slot for each MIDI note, holding the handle of its voice, its velocity gain, its age
 * and whether the key is down. `play` fills and clears the slots, while `advance` ages them and
 * sends each voice its new level. The voice itself moves to the sound system, so later changes go
 * through the handle.
 */
#include "game/midi/midi_voices.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "audio/mixer/voice_source.hpp"
#include "audio/synth/resolve.hpp"

namespace velorin {

MidiVoices::MidiVoices(SoundSystem& system, const SoundBank& bank, Instrument instrument,
                       float gain)
    : system_(system), bank_(bank), instrument_(std::move(instrument)), gain_(gain) {}

MidiVoices::~MidiVoices() {
    silence();
}

void MidiVoices::release(std::uint8_t note) {
    if (!voices_[note]) return;
    voices_[note]->handle.release();
    voices_[note].reset();
}

float MidiVoices::level(const Sounding& voice) const {
    float fade = 1.0f;
    if (instrument_.fade > 0.0f) {
        // The fade is squared: with a fade of 4 s, a voice aged 1 s has 0.75 left and plays at
        // 0.5625. Past the fade it stays at 0, still in its slot until released.
        const float left = std::max(1.0f - voice.age / instrument_.fade, 0.0f);
        fade = left * left;
    }
    return gain_ * voice.velocity * fade;
}

void MidiVoices::play(const MidiEvent& event) {
    switch (event.kind) {
        case MidiKind::NoteOn: {
            if (event.note >= notes) return;
            // Ends the earlier voice first, as overwriting the slot would lose its handle.
            release(event.note);
            if (!system_.present()) return;
            auto voice = sound_sustained(bank_, instrument_.name,
                                         static_cast<float>(midi_pitch(event.note)));
            if (!voice) {
                std::fprintf(stderr, "Piano key sound failed: %s\n",
                             voice.error().display().c_str());
                return;
            }
            Sounding sounding{voice->second, velocity_gain(event.value)};
            // Set before the voice is handed over, so it starts at its proper level.
            voice->second.set_gain(level(sounding));
            voices_[event.note] = sounding;
            system_.play(std::make_unique<VoiceSource>(std::move(voice->first), 1.0f));
            return;
        }
        case MidiKind::NoteOff:
            if (event.note >= notes || !voices_[event.note]) return;
            if (pedal_) {
                // The voice plays on and keeps fading; only the mark tells the pedal's lift to
                // release it.
                voices_[event.note]->key_down = false;
            } else {
                release(event.note);
            }
            return;
        case MidiKind::Pedal:
            pedal_ = event.pedal_down();
            if (pedal_) return;
            for (std::uint8_t note = 0; note < notes; ++note) {
                // Keys still held down keep sounding when the pedal lifts.
                if (voices_[note] && !voices_[note]->key_down) release(note);
            }
            return;
    }
}

void MidiVoices::silence() {
    for (std::uint8_t note = 0; note < notes; ++note) release(note);
    pedal_ = false;
}

void MidiVoices::advance(float dt) {
    for (auto& voice : voices_) {
        if (!voice) continue;
        voice->age += dt;
        voice->handle.set_gain(level(*voice));
    }
    system_.collect();
}

}  // namespace velorin
