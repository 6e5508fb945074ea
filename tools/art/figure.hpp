#pragma once
// The grand piano and its pianist, seen from the side as the audience sees
// them: the keyboard end at the left, the raised lid opening towards the hall.
#include <cairo.h>

#include "scene.hpp"

namespace art {

// (x, y) is the floor point under the piano's keyboard end; `metre` is the
// size of one metre there in pixels. Mirrored draws them upside down below
// the floor line, for their reflection in the polished stage.
void draw_piano_and_pianist(cairo_t* cr, const Scene& scene, double x, double y, double metre,
                            bool mirrored = false);

}  // namespace art
