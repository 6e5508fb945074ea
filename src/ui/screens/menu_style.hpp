#pragma once
// What every menu screen shares: its colours, the highlight of the row under
// the cursor, centred row labels and the key hint line at the bottom.
#include <span>
#include <string_view>

#include "character/color.hpp"
#include "game/menu/rows.hpp"
#include "game/view/screen_views.hpp"
#include "ui/frame.hpp"
#include "ui/paint.hpp"
#include "ui/painter.hpp"

namespace velorin::ui {

// The menus' roles for the shared palette.
namespace menu_colour {
inline constexpr Color selected = palette::gold_light;  // the row under the cursor
inline constexpr Color label = palette::cream_label;    // the other rows
inline constexpr Color hint = palette::cream_hint;
inline constexpr Color note{0.97f, 0.95f, 0.90f, 0.80f};  // notices, the loading caption
inline constexpr Color subtitle = palette::subtitle;
inline constexpr Color dark_gold = palette::gold_dark;  // laurels, slider, toggle
}  // namespace menu_colour

// Sizes in reference pixels of the 1280 x 720 screen, times the frame's scale.
inline constexpr float row_label_size = 20.0f;
inline constexpr float hint_size = 15.0f;
inline constexpr float hint_above_bottom = 28.0f;
inline constexpr float heading_size = 30.0f;
inline constexpr float heading_spacing = 4.0f;

// The highlight's breathing, 0..1: sin(game time × 4) × 0.5 + 0.5.
float pulse(const MenuView& menu);

// The text colour of a row.
inline Color row_colour(bool selected) {
    return selected ? menu_colour::selected : menu_colour::label;
}

// The highlight of the row under the cursor; nothing for the other rows.
void draw_row(Painter& painter, float scale, const Rect& row, bool selected, float pulse);

// Every visible row with its highlight and its label centred in it.
void draw_labelled_rows(Painter& painter, const MenuView& menu,
                        std::span<const std::string_view> labels);

// The screen's key hint centred near the bottom of the window.
void draw_hint(Painter& painter, const Frame& frame, std::string_view hint);

// A screen's gold heading centred at the reference height `y`.
void draw_heading(Painter& painter, const Frame& frame, float y, std::string_view heading);

}  // namespace velorin::ui
