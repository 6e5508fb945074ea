/*
 * Computes the stage rectangle by matching one window axis exactly and letting the other overhang
 * equally on both sides.
 */
#include "ui/frame.hpp"

#include <algorithm>

namespace velorin::ui {

Frame Frame::fit(std::uint32_t width, std::uint32_t height, float aspect) {
    Frame frame;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    frame.width = w;
    frame.height = h;
    frame.scale = std::min(w / reference_width, h / reference_height);
    // A 1000 x 1000 window with aspect 2 gives w 2000, h 1000 and x -500.
    if (w / h <= aspect) {
        frame.w = aspect * h;
        frame.h = h;
        frame.x = (w - frame.w) / 2.0f;
    } else {
        frame.w = w;
        frame.h = w / aspect;
        frame.y = (h - frame.h) / 2.0f;
    }
    return frame;
}

}  // namespace velorin::ui
