#pragma once
// Name look-ups over a loaded song program for the layer renderer: sounds,
// samples and drawn waves for the voice builders, plus tunings, scales,
// layers, motifs and reverb settings for the expansion and the effects.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "audio/synth/sound_bank.hpp"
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

  const Tuning* find_tuning(std::string_view name) const;
  const Scale* find_scale(std::string_view name) const;
  const Layer* find_layer(std::string_view name) const;
  const Motif* find_motif(std::string_view name) const;
  const ReverbPreset* find_reverb(std::string_view name) const;

  const SongProgram& program() const { return program_; }

 private:
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  template <class T>
  using Index = std::unordered_map<std::string, const T*, NameHash, std::equal_to<>>;

  template <class T>
  static const T* lookup(const Index<T>& index, std::string_view name) {
    const auto found = index.find(name);
    return found == index.end() ? nullptr : found->second;
  }

  const SongProgram& program_;
  Index<Sound> sounds_;
  Index<Sample> samples_;
  Index<std::vector<WavePoint>> waves_;
  Index<Tuning> tunings_;
  Index<Scale> scales_;
  Index<Layer> layers_;
  Index<Motif> motifs_;
  Index<ReverbPreset> reverbs_;
};

}  // namespace velorin
