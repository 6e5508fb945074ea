#pragma once
// The geometry of one picture: the window size, the scale of the 1280 x 720
// reference screen, and the stage rectangle the hall picture covers.
#include <cstdint>

#include "character/layout.hpp"

namespace velorin::ui {

// The reference screen all menu and HUD sizes are given in.
inline constexpr float reference_width = 1280.0f;
inline constexpr float reference_height = 720.0f;
// A hall without a picture is laid out as if its picture were 16:9.
inline constexpr float default_aspect = 16.0f / 9.0f;

// A part of the stage that must show whole: its box in stage fractions and
// the room, in window pixels, kept free around it inside the window.
struct StageBox {
    float u0 = 0.0f;  // left
    float v0 = 0.0f;  // top
    float u1 = 1.0f;  // right
    float v1 = 1.0f;  // bottom
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

struct Frame {
    // The stage rectangle; it covers the window and may reach past it.
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    float width = 0.0f;  // the window, in pixels
    float height = 0.0f;
    float scale = 1.0f;  // min(width / 1280, height / 720)

    // Fits a picture of width / height `aspect` to cover a window of the
    // size, centred and cropped on one axis.
    static Frame fit(std::uint32_t width, std::uint32_t height, float aspect);
    // The covering fit, moved until `box` lies inside the window with its
    // room; when even that cannot show it, the stage shrinks until the box
    // fits, and the window shows bars of plain background beside it.
    static Frame fit_showing(std::uint32_t width, std::uint32_t height, float aspect,
                             const StageBox& box);

    // A layout point (fractions of the stage) in window pixels.
    Point point(Point layout) const { return {x + layout.x * w, y + layout.y * h}; }
    Quad quad(const Quad& layout) const {
        return {point(layout[0]), point(layout[1]), point(layout[2]), point(layout[3])};
    }

    bool operator==(const Frame&) const = default;
};

}  // namespace velorin::ui
