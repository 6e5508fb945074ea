#pragma once
// A character's colours for the track, notes, sparks and piano keys.
#include "character/color.hpp"

namespace velorin {

struct Theme {
    Color note_fill{0.72f, 0.62f, 1.0f, 1.0f};
    Color note_glow{0.95f, 0.91f, 1.0f, 1.0f};
    Color spark{1.0f, 0.90f, 0.66f, 1.0f};
    Color piano_accent{0.91f, 0.77f, 0.45f, 1.0f};

    bool operator==(const Theme&) const = default;
};

}  // namespace velorin
