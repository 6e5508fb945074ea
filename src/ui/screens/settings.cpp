// The settings screen: rows of a label and its control, two rows that open
// screens of their own, then "Back"; the list scrolls when the window shows
// only a part of it.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "game/menu/setting_texts.hpp"
#include "ui/decorations.hpp"
#include "ui/screens/menu_style.hpp"
#include "ui/screens/screens.hpp"
#include "ui/text/text_fit.hpp"

namespace velorin::ui {

namespace {

constexpr float settings_dim = 0.7f;
constexpr float heading_y = 120.0f;

constexpr float label_inset = 44.0f;    // of the labels, from the row's left end
constexpr float control_inset = 44.0f;  // of the controls, from the row's right end
constexpr float value_size = 16.0f;
constexpr float value_gap = 16.0f;  // kept between a label and its value

// The trough runs from 220 to 70 reference pixels left of the controls' right end; the last 70 are
// left for the volume's text.
constexpr float slider_from_right = 220.0f;
constexpr float slider_width = 150.0f;
constexpr float slider_height = 10.0f;
constexpr Color slider_trough{1.0f, 1.0f, 1.0f, 0.15f};

constexpr float box_side = 22.0f;
constexpr float box_radius = 4.0f;
constexpr float box_outline = 1.6f;
constexpr float mark_inset = 5.0f;
constexpr float mark_radius = 2.0f;

constexpr float position_drop = 16.0f;  // of "7 / 15", below the last row
constexpr float position_size = 13.0f;
constexpr float chevron_size = 18.0f;

// Indexed by the row's number, which is also cast to Setting, so the order must be that of the
// enum; a label out of place would stand beside another setting's control. A new setting needs its
// label here and its case in draw_settings.
constexpr std::array<std::string_view, 14> setting_labels{
    "Volume",     "Fullscreen",    "Note offset",       "Difficulty",    "Piano sound",
    "Key labels", "Keyboard",      "Melody in backing", "Wait for keys", "Note speed",
    "Early/late", "Visual offset", "Calibrate offset",  "Keys"};

// xr is the right end shared by the controls and yc the middle of the row, both in window pixels;
// only the slider's own measures are scaled here.
void draw_slider(Painter& painter, float xr, float yc, float volume) {
    const float s = painter.scale();
    const float x = xr - slider_from_right * s;
    const float y = yc - slider_height / 2 * s;
    Path trough;
    trough.rounded_rect(x, y, slider_width * s, slider_height * s, slider_height / 2 * s);
    painter.fill(trough, slider_trough);
    // The volume is clamped so that the fill can't leave the trough: 0.4 fills 60 of the 150
    // reference pixels, and anything above 1 fills just the 150.
    const float filled = std::clamp(volume, 0.0f, 1.0f) * slider_width * s;
    // At zero volume no fill is drawn, and the bare trough shows.
    if (filled > 0.0f) {
        Path fill;
        fill.rounded_rect(x, y, filled, slider_height * s, slider_height / 2 * s);
        painter.fill(fill, menu_colour::dark_gold);
    }
}

// The outline takes the row's colour and so follows the selection, while the mark inside is the
// same gold in either case.
void draw_box(Painter& painter, float xr, float yc, bool on, Color colour) {
    const float s = painter.scale();
    const float x = xr - box_side * s;
    const float y = yc - box_side / 2 * s;
    Path box;
    box.rounded_rect(x, y, box_side * s, box_side * s, box_radius * s);
    painter.stroke(box, colour, box_outline * s);
    // The outline is already drawn, so a setting that is off shows as an empty box.
    if (!on) return;
    Path mark;
    // The inset is taken off both sides: 22 - 2 * 5 leaves a mark of 12, centred in the box.
    const float side = box_side - 2 * mark_inset;
    mark.rounded_rect(x + mark_inset * s, y + mark_inset * s, side * s, side * s, mark_radius * s);
    painter.fill(mark, menu_colour::dark_gold);
}

// A value right-aligned at xr, made to fit between the label and xr.
void draw_value(Painter& painter, float xr, float yc, float room, Color colour,
                std::string_view value) {
    const float s = painter.scale();
    // The size, spacing and text that come back belong together; drawing the value with its
    // original size or text could run it into the label.
    const FittedText text = fit_text(painter, value_size * s, 0.0f, value, room);
    painter.text_spaced({xr, yc}, text.size, text.spacing, Align::right, colour, text.text);
}

}  // namespace

void draw_settings(Painter& painter, const Frame& frame, const CharacterArt& art,
                   const SettingsView& view) {
    // The helpers above scale by painter.scale() and this function by frame.scale; the two must
    // agree, or the controls would not line up with their rows.
    const float s = frame.scale;
    // Painting order matters: the dim layer goes over the background, and the heading and rows
    // come after it so that they stay bright.
    draw_background(painter, frame, art);
    draw_dim(painter, frame, settings_dim);
    draw_heading(painter, frame, heading_y, "SETTINGS");

    const Settings& settings = view.settings;
    const float p = pulse(view.menu);
    // The rows are the visible part of the list, while row.index counts through the whole list. A
    // scrolled list therefore still finds the right label and control, and the cursor is compared
    // with that index, not with the place on screen.
    for (const MenuRow& row : view.menu.rows) {
        const Rect& r = row.rect;
        const bool selected = row.index == view.menu.cursor;
        draw_row(painter, s, r, selected, p);
        const Color colour = row_colour(selected);
        const float yc = r.y + r.h / 2;
        const float xr = r.x + r.w - control_inset * s;
        // Must come before the label lookup, which would read past the end of the array for such a
        // row. "Back" is centred, having no control beside it; another index without a label gets
        // the plain row only.
        if (row.index >= setting_labels.size()) {
            if (row.index == static_cast<std::size_t>(Setting::Back))
                painter.text({r.x + r.w / 2, yc}, row_label_size * s, Align::centre, colour,
                             "Back");
            continue;
        }
        const float label_x = r.x + label_inset * s;
        const std::string_view label = setting_labels[row.index];
        painter.text({label_x, yc}, row_label_size * s, Align::left, colour, label);
        // What is left for the value between the two insets. At scale 1, a row 600 wide with a
        // label of 150 leaves 600 - 88 - 150 - 16 = 346. The slider and the boxes don't use it, as
        // their sizes are fixed.
        const float room =
            xr - label_x - painter.text_width(row_label_size * s, 0.0f, label) - value_gap * s;
        // There is no default case, so compilers that check switches over enums can point out a
        // setting that has no control yet.
        switch (static_cast<Setting>(row.index)) {
            case Setting::Volume:
                draw_slider(painter, xr, yc, settings.volume);
                painter.text({xr, yc}, value_size * s, Align::right, colour,
                             volume_text(settings.volume));
                break;
            case Setting::Fullscreen:
                draw_box(painter, xr, yc, settings.fullscreen, colour);
                break;
            case Setting::NoteOffset:
                draw_value(painter, xr, yc, room, colour, offset_text(settings.note_offset_ms));
                break;
            case Setting::Difficulty:
                draw_value(painter, xr, yc, room, colour, difficulty_text(settings.difficulty));
                break;
            case Setting::PianoSound:
                // Taken from the view and not from the settings, as is the note speed below.
                draw_value(painter, xr, yc, room, colour, view.sound);
                break;
            case Setting::KeyLabels:
                draw_value(painter, xr, yc, room, colour, key_labels_text(settings.key_labels));
                break;
            case Setting::KeyboardLayout:
                draw_value(painter, xr, yc, room, colour,
                           keyboard_layout_text(settings.keyboard_layout));
                break;
            case Setting::MelodyInBacking:
                draw_value(painter, xr, yc, room, colour, melody_text(settings.melody_in_backing));
                break;
            case Setting::WaitForKeys:
                draw_box(painter, xr, yc, settings.wait_for_keys, colour);
                break;
            case Setting::NoteSpeed:
                draw_value(painter, xr, yc, room, colour, note_speed_text(view.note_speed));
                break;
            case Setting::HitTiming:
                draw_value(painter, xr, yc, room, colour, hit_timing_text(settings.hit_timing));
                break;
            case Setting::VisualOffset:
                draw_value(painter, xr, yc, room, colour, offset_text(settings.visual_offset_ms));
                break;
            case Setting::CalibrateOffset:
            case Setting::Keys:
                painter.text({xr, yc}, chevron_size * s, Align::right, colour, ">");
                break;
            // Already drawn above, among the rows without a label.
            case Setting::Back:
                break;
        }
    }
    // The emptiness test comes first because back() needs at least one row. The position is
    // written only when some rows are out of sight.
    if (!view.menu.rows.empty() && view.count > view.menu.rows.size()) {
        const Rect& last = view.menu.rows.back().rect;
        // Placed from the last visible row, so it follows the list's lower end. The cursor counts
        // from 0: at 6 of 15 rows this writes "7 / 15".
        painter.text({last.x + last.w - control_inset * s, last.y + last.h + position_drop * s},
                     position_size * s, Align::right, menu_colour::subtitle,
                     fmt::format("{} / {}", view.menu.cursor + 1, view.count));
    }
    draw_hint(painter, frame, "Up/Down Select    Left/Right Adjust    Esc Back");
}

}  // namespace velorin::ui
