/*
 * Draws the parts that menu screens have in common: the row highlight, centred labels, the hint
 * and the heading. draw_labelled_rows ties them together by taking one pulse for the whole menu
 * and passing it to draw_row before writing each label. Nothing is kept between frames, since the
 * animation comes only from the menu's running_time.
 */
#include "ui/screens/menu_style.hpp"

#include <cmath>

namespace velorin::ui {

namespace {

constexpr float highlight_radius = 6.0f;
constexpr float highlight_outline = 1.4f;
constexpr float marker_radius = 5.0f;
constexpr float marker_inset = 18.0f;
constexpr float marker_sway = 2.0f;  // how far the markers move with the pulse
constexpr Color highlight_outline_colour{0.91f, 0.77f, 0.45f, 0.7f};

}  // namespace

float pulse(const MenuView& menu) {
    // One full breath takes 2π / 4, about 1.57 of running_time, and starts at 0.5 when the time is
    // 0.
    return static_cast<float>(std::sin(menu.running_time * 4.0) * 0.5 + 0.5);
}

void draw_row(Painter& painter, float scale, const Rect& row, bool selected, float pulse) {
    if (!selected) return;
    const float s = scale;
    Path shape;
    shape.rounded_rect(row.x, row.y, row.w, row.h, highlight_radius * s);
    // The gold runs from nearly clear at the left to an alpha between 0.2 and 0.26 at the right,
    // so only the right end breathes.
    painter.fill(shape, LinearGradient{{row.x, row.y},
                                       {row.x + row.w, row.y},
                                       {0.91f, 0.77f, 0.45f, 0.04f},
                                       {0.91f, 0.77f, 0.45f, 0.2f + 0.06f * pulse}});
    painter.stroke(shape, highlight_outline_colour, highlight_outline * s);
    const float yc = row.y + row.h / 2;
    // Both markers use the same inset, 18 to 20 reference pixels, so they move towards each other
    // and back.
    const float inset = marker_inset * s + marker_sway * s * pulse;
    painter.fill(diamond({row.x + inset, yc}, marker_radius * s), menu_colour::selected);
    painter.fill(diamond({row.x + row.w - inset, yc}, marker_radius * s), menu_colour::selected);
}

void draw_labelled_rows(Painter& painter, const MenuView& menu,
                        std::span<const std::string_view> labels) {
    const float s = painter.scale();
    const float p = pulse(menu);
    for (const MenuRow& row : menu.rows) {
        const bool selected = row.index == menu.cursor;
        draw_row(painter, s, row.rect, selected, p);
        // The highlight is already drawn, so a row without a label still shows the cursor. Labels
        // go by row.index and not by place in menu.rows.
        if (row.index >= labels.size()) continue;
        painter.text({row.rect.x + row.rect.w / 2, row.rect.y + row.rect.h / 2}, row_label_size * s,
                     Align::centre, row_colour(selected), labels[row.index]);
    }
}

void draw_hint(Painter& painter, const Frame& frame, std::string_view hint) {
    const float s = frame.scale;
    // Measured up from the bottom edge: 720 high at scale 1 gives y = 692.
    painter.text({frame.width / 2, frame.height - hint_above_bottom * s}, hint_size * s,
                 Align::centre, menu_colour::hint, hint);
}

void draw_heading(Painter& painter, const Frame& frame, float y, std::string_view heading) {
    const float s = frame.scale;
    painter.gold_text({frame.width / 2, y * s}, heading_size * s, heading_spacing * s,
                      Align::centre, heading);
}

}  // namespace velorin::ui
