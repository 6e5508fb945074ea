/*
 * Creates the sound bank at the first event and the voices for the current instrument, then hands
 * events, fade steps and silencing on to those voices.
 */
#include "game/midi/menu_sound.hpp"

#include <cstdio>

#include "game/piano/piano_voices.hpp"

namespace velorin {

MidiMenuSound::MidiMenuSound() = default;

MidiMenuSound::~MidiMenuSound() {
    voices_.reset();
}

void MidiMenuSound::play(const MidiEvent& event, SoundSystem& system, const Instrument& instrument,
                         float gain) {
    if (!bank_) {
        auto sounds = sound_bank();
        // The event is lost, but `bank_` stays empty, so the next event tries the load again.
        if (!sounds) {
            std::fprintf(stderr, "Piano sounds failed to load: %s\n",
                         sounds.error().display().c_str());
            return;
        }
        bank_ = std::make_unique<PianoSoundBank>(std::move(*sounds), nullptr);
    }
    if (!voices_ || instrument_ != instrument.name) {
        // The old voices release their notes as they are destroyed; the pedal starts as up.
        voices_ = std::make_unique<MidiVoices>(system, *bank_, instrument, gain);
        instrument_ = instrument.name;
    }
    voices_->set_gain(gain);
    voices_->play(event);
}

void MidiMenuSound::advance(float dt) {
    if (voices_) voices_->advance(dt);
}

void MidiMenuSound::silence() {
    if (voices_) voices_->silence();
}

}  // namespace velorin
