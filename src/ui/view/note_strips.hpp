#pragma once
// The fill of a falling note: a gradient from the theme's glow at its top to
// its fill colour at its bottom. Cairo computes a gradient pixel by pixel, and
// in a dense run that was most of the play picture's time; so the gradient
// is drawn once for each whole-pixel note height into a strip picture, and
// each note is filled from the strip of its height, placed at its top. Used
// by the thread that draws.
#include <vector>

#include "character/color.hpp"
#include "character/layout.hpp"
#include "ui/image.hpp"
#include "ui/painter.hpp"

namespace velorin::ui {

class NoteStrips {
  public:
    // Notes taller than this (on windows of thousands of pixels) are filled
    // with the gradient itself.
    static constexpr int max_height = 1024;

    // Fills the note's quad with the gradient from `top` to `bottom` over its
    // height, at `opacity` (0..1) of the colours' own.
    void fill(Painter& painter, const Quad& quad, Color top, Color bottom, float opacity);

  private:
    // The strip of the height, drawn when first asked for; none without
    // memory for it.
    const CanvasImage* strip(int height);

    Color top_{};
    Color bottom_{};
    int width_ = 0;
    std::vector<CanvasImage> strips_;  // by height in pixels
};

}  // namespace velorin::ui
