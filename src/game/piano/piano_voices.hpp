#pragma once
// The sounding side of piano mode: a key going down starts a sustained voice
// of the chosen instrument at base + key through the sound system's mixer;
// any change of the key releases it; a held key dies away over the
// instrument's fade. Voices that have ended are handed back by the mixer and
// freed on the game thread.
#include <array>
#include <optional>
#include <string>

#include "audio/synth/sound_bank.hpp"
#include "audio/synth/voice_handle.hpp"
#include "audio/system/sound_system.hpp"
#include "document/section_list.hpp"
#include "game/piano/instruments.hpp"
#include "game/piano/keyboard.hpp"
#include "game/piano/piano_play.hpp"

namespace velorin {

// Piano sounds by name (the built-in bank merged with a song's own); drawn
// waves and samples come from the song's program when one is given.
class PianoSoundBank : public SoundBank {
  public:
    PianoSoundBank(SectionList<Sound> sounds, const SongProgram* program)
        : sounds_(std::move(sounds)), program_(program) {}
    const Sound* find_sound(std::string_view name) const override { return sounds_.get(name); }
    const Sample* find_sample(std::string_view name) const override;
    const std::vector<WavePoint>* find_wave(std::string_view name) const override;

  private:
    SectionList<Sound> sounds_;
    const SongProgram* program_;
};

class PianoVoices : public KeySound {
  public:
    // `gain` scales every voice (the master gain of the volume setting).
    PianoVoices(SoundSystem& system, const SoundBank& bank, Instrument instrument,
                std::int32_t base, float gain);
    ~PianoVoices() override;

    void changed(std::uint32_t key, bool down) override;
    void silence() override;
    // One game step: every sounding voice ages by `dt` and fades as
    // max(1 − age/fade, 0)² when the instrument has a fade.
    void advance(float dt);

    bool sounding(std::uint32_t key) const {
        return key < max_piano_keys && voices_[key].has_value();
    }
    void set_gain(float gain) { gain_ = gain; }

  private:
    struct Sounding {
        VoiceHandle handle;
        float age = 0.0f;
    };

    SoundSystem& system_;
    const SoundBank& bank_;
    Instrument instrument_;
    std::int32_t base_;
    float gain_;
    std::array<std::optional<Sounding>, max_piano_keys> voices_{};
};

}  // namespace velorin
