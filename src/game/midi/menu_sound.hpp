#pragma once
// A MIDI keyboard heard on the songs screen, so that a player can try it
// before a run: its notes sound with the chosen piano instrument from the
// built-in sounds. Used by the game thread.
#include <memory>
#include <string>

#include "audio/system/sound_system.hpp"
#include "game/midi/midi_event.hpp"
#include "game/midi/midi_voices.hpp"
#include "game/piano/instruments.hpp"

namespace velorin {

class PianoSoundBank;

class MidiMenuSound {
  public:
    MidiMenuSound();
    ~MidiMenuSound();
    MidiMenuSound(const MidiMenuSound&) = delete;
    MidiMenuSound& operator=(const MidiMenuSound&) = delete;

    // Sounds the event with `instrument` at the master gain `gain`; another
    // instrument than the last one's silences what sounded.
    void play(const MidiEvent& event, SoundSystem& system, const Instrument& instrument,
              float gain);
    // One game step of the voices' fade.
    void advance(float dt);
    void silence();
    const MidiVoices* voices() const { return voices_.get(); }

  private:
    std::unique_ptr<PianoSoundBank> bank_;
    std::unique_ptr<MidiVoices> voices_;  // after the bank it plays from
    std::string instrument_;
};

}  // namespace velorin
