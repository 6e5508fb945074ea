#pragma once
// Whether a layer is percussion: every sound it plays, through its motif and
// subtrack placements, is a drum sound. A chart of drums puts one pitch on
// one lane, so such layers are charted only when nothing else has notes.
namespace velorin {

struct Layer;
class ProgramIndex;

bool is_percussion(const ProgramIndex& index, const Layer& layer);

}  // namespace velorin
