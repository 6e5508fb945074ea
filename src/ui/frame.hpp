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

    // A layout point (fractions of the stage) in window pixels.
    Point point(Point layout) const { return {x + layout.x * w, y + layout.y * h}; }
    Quad quad(const Quad& layout) const {
        return {point(layout[0]), point(layout[1]), point(layout[2]), point(layout[3])};
    }

    bool operator==(const Frame&) const = default;
};

}  // namespace velorin::ui
