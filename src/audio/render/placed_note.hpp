#pragma once
// A note after expansion of motif and subtrack placements: what the layer
// renderer turns into sound.
#include "song/note/note.hpp"
#include "song/note/tuning.hpp"

namespace velorin {

struct PlacedNote {
  Note note;
  // The tuning its pitch steps belong to: owned by the document bank, or the
  // shared twelve-tone default. Never null.
  const Tuning* tuning = nullptr;
  float base_frequency = 440.0f;  // Hz of step 0 (the layer's root)
};

// Twelve-tone equal temperament, for layers that name no tuning.
const Tuning& default_tuning();

}  // namespace velorin
