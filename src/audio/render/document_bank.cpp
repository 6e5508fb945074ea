#include "audio/render/document_bank.hpp"

namespace velorin {

namespace {

// The first entry of each name wins, as SectionList::get finds it.
template <class Index, class List, class Pick>
void index_first(Index& index, const List& list, Pick pick) {
  index.reserve(list.entries.size());
  for (const auto& entry : list.entries) index.try_emplace(entry.name, pick(entry.value));
}

}  // namespace

DocumentBank::DocumentBank(const SongProgram& program) : program_(program) {
  const TrackSections& s = program.document.sections;
  const auto self = [](const auto& value) { return &value; };
  index_first(sounds_, s.sounds, self);
  index_first(samples_, s.samples, self);
  index_first(waves_, s.waves, [](const Wave& wave) { return &wave.points; });
  index_first(tunings_, s.tunings, self);
  index_first(scales_, s.scales, self);
  index_first(layers_, s.layers, self);
  index_first(motifs_, s.motifs, self);
  index_first(reverbs_, s.reverb, self);
}

const Sound* DocumentBank::find_sound(std::string_view name) const { return lookup(sounds_, name); }
const Sample* DocumentBank::find_sample(std::string_view name) const { return lookup(samples_, name); }
const std::vector<WavePoint>* DocumentBank::find_wave(std::string_view name) const {
  return lookup(waves_, name);
}
const Tuning* DocumentBank::find_tuning(std::string_view name) const { return lookup(tunings_, name); }
const Scale* DocumentBank::find_scale(std::string_view name) const { return lookup(scales_, name); }
const Layer* DocumentBank::find_layer(std::string_view name) const { return lookup(layers_, name); }
const Motif* DocumentBank::find_motif(std::string_view name) const { return lookup(motifs_, name); }
const ReverbPreset* DocumentBank::find_reverb(std::string_view name) const { return lookup(reverbs_, name); }

}  // namespace velorin
