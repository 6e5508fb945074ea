#pragma once
// The count-in of a resumed run: its digit (3, 2, 1) large over the middle of
// the track, on a dark disc that keeps it readable over falling notes.
#include "character/layout.hpp"
#include "ui/frame.hpp"
#include "ui/painter.hpp"

namespace velorin::ui {

// Where the digit stands: halfway down the track, centred on it.
Point count_in_centre(const Frame& frame, const Layout& layout);

// Draws nothing for a digit of 0 (the run plays).
void draw_count_in(Painter& painter, const Frame& frame, const Layout& layout, int digit);

}  // namespace velorin::ui
