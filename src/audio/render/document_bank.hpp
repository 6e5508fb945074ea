#pragma once
// Name look-ups over a loaded song program for the layer renderer: sounds,
// samples and drawn waves for the voice builders, plus tunings, scales,
// layers, motifs and reverb settings for the expansion and the effects.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "audio/synth/sound_bank.hpp"
#include "song/expand/program_index.hpp"
#include "song/track/multisong/program.hpp"

namespace velorin {

class DocumentBank : public SoundBank {
  public:
    // Indexes the first entry of every name, as the program's own look-ups
    // find it. The program must outlive the bank; the bank is read-only after
    // construction, so render workers share it without locks.
    explicit DocumentBank(const SongProgram& program);

    const Sound* find_sound(std::string_view name) const override;
    const Sample* find_sample(std::string_view name) const override;
    const std::vector<WavePoint>* find_wave(std::string_view name) const override;

    const Tuning* find_tuning(std::string_view name) const { return names_.find_tuning(name); }
    const Scale* find_scale(std::string_view name) const { return names_.find_scale(name); }
    const Layer* find_layer(std::string_view name) const { return names_.find_layer(name); }
    const Motif* find_motif(std::string_view name) const { return names_.find_motif(name); }
    const ReverbPreset* find_reverb(std::string_view name) const;

    const SongProgram& program() const { return names_.program(); }
    // The look-ups of the note expansion.
    const ProgramIndex& names() const { return names_; }

  private:
    template <class T>
    using Index = ProgramIndex::Index<T>;

    ProgramIndex names_;
    Index<Sound> sounds_;
    Index<Sample> samples_;
    Index<std::vector<WavePoint>> waves_;
    Index<ReverbPreset> reverbs_;
};

}  // namespace velorin
