#pragma once
// The decorations shared by the play view and the menu screens.
#include <string_view>

#include "character/color.hpp"
#include "character/layout.hpp"
#include "ui/art.hpp"
#include "ui/frame.hpp"
#include "ui/painter.hpp"

namespace velorin::ui {

// The game's title, drawn by the banners.
inline constexpr std::string_view game_title = "VELORIN";

// A dark violet gradient over the window, then the hall picture on the stage.
void draw_background(Painter& painter, const Frame& frame, const CharacterArt& art);

// The whole window veiled in near-black at the given opacity.
void draw_dim(Painter& painter, const Frame& frame, float alpha);

// The gold title with a flourish on each side, centred across the window at
// height y; `size` is the font size in pixels.
void draw_title_banner(Painter& painter, const Frame& frame, float y, float size);
// The same, centred across x0..x1 and shrunk to fit it.
void draw_title_banner_within(Painter& painter, const Frame& frame, float x0, float x1, float y,
                              float size);

// A dark diamond of radius r holding the portrait (if any), a gold rim and an
// outer ring whose opacity follows `emphasis`.
void draw_portrait_diamond(Painter& painter, Point centre, float r, const CanvasImage* portrait,
                           float emphasis);

// Two mirrored branches of seven leaves around the centre.
void draw_laurel(Painter& painter, Point centre, float size, Color colour);

}  // namespace velorin::ui
