/*
 * Builds name indexes over a program's sounds, samples, waves and reverb presets once, at
 * construction, then answers find calls from them, while names_ serves the tuning, scale, layer
 * and motif look-ups.
 */
#include "audio/render/document_bank.hpp"

namespace velorin {

DocumentBank::DocumentBank(const SongProgram& program) : names_(program) {
    const TrackSections& s = program.document.sections;
    const auto self = [](const auto& value) { return &value; };
    ProgramIndex::index_first(sounds_, s.sounds, self);
    ProgramIndex::index_first(samples_, s.samples, self);
    // Indexes the point list inside a wave, so find_wave returns the points and not the Wave.
    ProgramIndex::index_first(waves_, s.waves, [](const Wave& wave) { return &wave.points; });
    ProgramIndex::index_first(reverbs_, s.reverb, self);
}

const Sound* DocumentBank::find_sound(std::string_view name) const {
    return ProgramIndex::lookup(sounds_, name);
}
const Sample* DocumentBank::find_sample(std::string_view name) const {
    return ProgramIndex::lookup(samples_, name);
}
const std::vector<WavePoint>* DocumentBank::find_wave(std::string_view name) const {
    return ProgramIndex::lookup(waves_, name);
}
const ReverbPreset* DocumentBank::find_reverb(std::string_view name) const {
    return ProgramIndex::lookup(reverbs_, name);
}

}  // namespace velorin
