#pragma once
// The sound of a MIDI keyboard: a note-on starts a sustained voice of the
// chosen instrument at the note's pitch, as loud as its velocity says; its
// note-off releases it, unless the sustain pedal is down, which holds every
// released voice until it lifts. A note struck again while it sounds starts
// anew. A held voice dies away over the instrument's fade like a piano key.
// Used by the game thread; the voices reach the mixer as piano keys do.
#include <array>
#include <cstdint>
#include <optional>

#include "audio/synth/sound_bank.hpp"
#include "audio/synth/voice_handle.hpp"
#include "audio/system/sound_system.hpp"
#include "game/midi/midi_event.hpp"
#include "game/piano/instruments.hpp"

namespace velorin {

class MidiVoices {
  public:
    static constexpr std::size_t notes = 128;

    // `gain` scales every voice (the master gain of the volume setting).
    MidiVoices(SoundSystem& system, const SoundBank& bank, Instrument instrument, float gain);
    ~MidiVoices();
    MidiVoices(const MidiVoices&) = delete;
    MidiVoices& operator=(const MidiVoices&) = delete;

    void play(const MidiEvent& event);
    // Every voice stops at once; the pedal is taken as up.
    void silence();
    // One game step: every voice ages by `dt` and fades with the instrument.
    void advance(float dt);
    void set_gain(float gain) { gain_ = gain; }

    bool sounding(std::uint8_t note) const { return note < notes && voices_[note].has_value(); }
    // Sounding although its key is up: the pedal holds it.
    bool held_by_pedal(std::uint8_t note) const {
        return sounding(note) && !voices_[note]->key_down;
    }
    bool pedal() const { return pedal_; }
    // The velocity's gain of a sounding note, before the fade and the master gain.
    float velocity_gain_of(std::uint8_t note) const {
        return sounding(note) ? voices_[note]->velocity : 0.0f;
    }

  private:
    struct Sounding {
        VoiceHandle handle;
        float velocity = 1.0f;
        float age = 0.0f;
        bool key_down = true;
    };

    void release(std::uint8_t note);
    float level(const Sounding& voice) const;

    SoundSystem& system_;
    const SoundBank& bank_;
    Instrument instrument_;
    float gain_;
    bool pedal_ = false;
    std::array<std::optional<Sounding>, notes> voices_{};
};

}  // namespace velorin
