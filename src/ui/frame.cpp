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

namespace {

// The start of a stage side of `size` along a window side of `window`: centred,
// then moved the least that keeps the box (fractions b0..b1 of the side, with
// `before` and `after` pixels of room) inside.
float place(float window, float size, float b0, float b1, float before, float after) {
    const float centred = (window - size) / 2.0f;
    const float lowest = before - b0 * size;
    const float highest = window - after - b1 * size;
    if (lowest > highest) return (lowest + highest) / 2.0f;
    return std::clamp(centred, lowest, highest);
}

}  // namespace

Frame Frame::fit_showing(std::uint32_t width, std::uint32_t height, float aspect,
                         const StageBox& box) {
    Frame frame = fit(width, height, aspect);
    if (!(aspect > 0.0f)) return frame;
    const float box_w = box.u1 - box.u0;
    const float box_h = box.v1 - box.v0;
    float stage_w = frame.w;
    if (box_w > 0.0f) stage_w = std::min(stage_w, (frame.width - box.left - box.right) / box_w);
    if (box_h > 0.0f)
        stage_w = std::min(stage_w, (frame.height - box.top - box.bottom) / box_h * aspect);
    stage_w = std::max(stage_w, 1.0f);
    frame.w = stage_w;
    frame.h = stage_w / aspect;
    frame.x = place(frame.width, frame.w, box.u0, box.u1, box.left, box.right);
    frame.y = place(frame.height, frame.h, box.v0, box.v1, box.top, box.bottom);
    return frame;
}

}  // namespace velorin::ui
