// The key bindings screen: a row for each lane and for Pause with its key
// right-aligned ("Press a key" in gold while it waits for a new one), then "Reset to
// defaults" and "Back", and a line under them about the last change.
#include <string_view>

#include "game/menu/key_rebinding.hpp"
#include "ui/decorations.hpp"
#include "ui/screens/menu_style.hpp"
#include "ui/screens/screens.hpp"
#include "ui/text/text_fit.hpp"

namespace velorin::ui {

namespace {

constexpr float keys_dim = 0.7f;
constexpr float heading_y = 120.0f;
constexpr float label_inset = 44.0f;  // from the row's ends, as on the settings
constexpr float key_size = 18.0f;
constexpr float key_gap = 16.0f;
constexpr float note_drop = 22.0f;  // of the note's centre, below the last row
constexpr float note_size = 15.0f;
constexpr std::string_view waiting_mark = "Press a key";

}  // namespace

void draw_keys(Painter& painter, const Frame& frame, const CharacterArt& art,
               const KeysView& view) {
    const float s = frame.scale;
    draw_background(painter, frame, art);
    draw_dim(painter, frame, keys_dim);
    draw_heading(painter, frame, heading_y, "KEYS");

    const float p = pulse(view.menu);
    for (const MenuRow& row : view.menu.rows) {
        const Rect& r = row.rect;
        const bool selected = row.index == view.menu.cursor;
        draw_row(painter, s, r, selected, p);
        const Color colour = row_colour(selected);
        const float yc = r.y + r.h / 2;
        if (row.index >= view.keys.size()) {
            const std::string_view label =
                row.index == KeysReset ? "Reset to defaults" : std::string_view("Back");
            painter.text({r.x + r.w / 2, yc}, row_label_size * s, Align::centre, colour, label);
            continue;
        }
        const float label_x = r.x + label_inset * s;
        const float xr = r.x + r.w - label_inset * s;
        const std::string label = bound_row_label(row.index);
        painter.text({label_x, yc}, row_label_size * s, Align::left, colour, label);
        const bool waiting = view.waiting == row.index;
        const float room =
            xr - label_x - painter.text_width(row_label_size * s, 0.0f, label) - key_gap * s;
        const FittedText key = fit_text(painter, key_size * s, 0.0f,
                                        waiting ? waiting_mark : view.keys[row.index], room);
        painter.text_spaced({xr, yc}, key.size, key.spacing, Align::right,
                            waiting ? menu_colour::selected : colour, key.text);
    }
    if (!view.note.empty() && !view.menu.rows.empty()) {
        const Rect& last = view.menu.rows.back().rect;
        const FittedText note =
            fit_text(painter, note_size * s, 0.0f, view.note, frame.width - 2 * label_inset * s);
        painter.text_spaced({last.x + last.w / 2, last.y + last.h + note_drop * s}, note.size,
                            note.spacing, Align::centre, menu_colour::note, note.text);
    }
    draw_hint(
        painter, frame,
        view.waiting ? "Press a key    Esc Cancel" : "Up/Down Select    Enter Change    Esc Back");
}

}  // namespace velorin::ui
