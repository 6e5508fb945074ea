/*
 * Builds four name tables that point into the program's own section entries, so those entries must
 * not move while the index is used.
 */
#include "song/expand/program_index.hpp"

namespace velorin {

ProgramIndex::ProgramIndex(const SongProgram& program) : program_(program) {
    const TrackSections& s = program.document.sections;
    const auto self = [](const auto& value) { return &value; };
    index_first(layers_, s.layers, self);
    index_first(motifs_, s.motifs, self);
    index_first(tunings_, s.tunings, self);
    index_first(scales_, s.scales, self);
}

}  // namespace velorin
