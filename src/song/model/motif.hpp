#pragma once
// An entry of `Motifs`: a phrase of notes without a sound; the sound is given
// where a layer places the motif.
#include <vector>

#include "song/model/note.hpp"

namespace velorin {

struct Motif {
    // In written order; each note's sound is empty.
    std::vector<Note> notes;

    bool operator==(const Motif&) const = default;
};

}  // namespace velorin
