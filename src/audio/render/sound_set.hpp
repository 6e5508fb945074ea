#pragma once
// The sounds a layer render has resolved so far, each with the tables its
// voices read, so that a sound's tables are built once per layer render.
#include <expected>
#include <map>
#include <string>
#include <string_view>

#include "audio/player_error.hpp"
#include "audio/synth/resolve.hpp"
#include "audio/synth/sound_bank.hpp"
#include "song/model/sound.hpp"

namespace velorin {

struct ResolvedSound {
    Sound sound;
    VoiceTables tables;  // empty for sampler, voice and graph sounds
};

class SoundSet {
  public:
    explicit SoundSet(const SoundBank& bank) : bank_(bank) {}

    // The sound of that name (document first, then the default instrument of
    // a waveform name) with its tables; "unknown sound '{}'" and
    // "unknown wave '{}'" otherwise. The reference stays valid for the set's
    // lifetime.
    [[nodiscard]] std::expected<const ResolvedSound*, PlayerError> get(std::string_view name);

    const SoundBank& bank() const { return bank_; }

  private:
    const SoundBank& bank_;
    std::map<std::string, ResolvedSound, std::less<>> sounds_;
};

}  // namespace velorin
