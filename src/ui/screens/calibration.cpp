// The calibration screen: the metronome's mark (a ring that lights up with
// each click, or flashes white for the visual part), the count-in digit in
// it, two lines of what to do or what was found, and the rows.
#include <fmt/format.h>

#include <string>

#include "ui/decorations.hpp"
#include "ui/screens/calibration_texts.hpp"
#include "ui/screens/menu_style.hpp"
#include "ui/screens/screens.hpp"

namespace velorin::ui {

namespace {

constexpr float calibration_dim = 0.72f;
// These positions and sizes are reference pixels, multiplied by the frame's scale when drawn: the
// mark's 245 lies at 490 at scale 2.
constexpr float heading_y = 110.0f;
constexpr float part_y = 152.0f;
constexpr float part_size = 15.0f;

constexpr float mark_y = 245.0f;
constexpr float mark_radius = 52.0f;
constexpr float ring_width = 3.0f;
constexpr float digit_size = 44.0f;
constexpr Color ring_colour{0.97f, 0.95f, 0.90f, 0.45f};
// Both lit colours are fully opaque, so the glow alone sets how strongly the disc shows.
constexpr Color sound_glow{0.96f, 0.80f, 0.42f, 1.0f};
constexpr Color visual_flash{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color digit_colour{0.97f, 0.95f, 0.90f, 0.95f};

constexpr float first_line_y = 340.0f;
constexpr float first_line_size = 20.0f;
constexpr float second_line_y = 374.0f;
constexpr float second_line_size = 15.0f;

std::string_view hint(const CalibrationView& view) {
    switch (view.phase) {
        case CalibrationPhase::ready:
            return "Up/Down Select    Left/Right Part    Enter Confirm    Esc Back";
        case CalibrationPhase::running:
            return "Space or a lane key Tap    Esc Stop";
        case CalibrationPhase::done:
            // Leaves the switch for the last return, which also answers for a value outside the
            // three cases.
            break;
    }
    return "Up/Down Select    Enter Confirm    Esc Back";
}

// One path serves as both the lit disc and the ring. The glow goes down first, so the ring and the
// digit stay readable over it.
void draw_mark(Painter& painter, const Frame& frame, const CalibrationView& view) {
    const float s = frame.scale;
    const Point centre{frame.width / 2, mark_y * s};
    Path disc;
    disc.circle(centre, mark_radius * s);
    if (view.glow > 0.0f) {
        const Color lit = view.part == CalibrationPart::visual ? visual_flash : sound_glow;
        // A glow of 0.5 paints at half opacity, and values above 1 are clamped to 1.
        painter.fill(disc, with_alpha(lit, view.glow));
    }
    // The stroke is centred on the disc's edge: 3 wide at radius 52, it covers 50.5 to 53.5
    // reference pixels.
    painter.stroke(disc, ring_colour, ring_width * s);
    // A count of 0 or less shows no digit.
    if (view.count_in > 0)
        painter.text(centre, digit_size * s, Align::centre, digit_colour,
                     fmt::format("{}", view.count_in));
}

}  // namespace

void draw_calibration(Painter& painter, const Frame& frame, const CharacterArt& art,
                      const CalibrationView& view) {
    const float s = frame.scale;
    const float mx = frame.width / 2;
    draw_background(painter, frame, art);
    // Comes after the hall and before all text and the mark, which it would darken otherwise.
    draw_dim(painter, frame, calibration_dim);
    draw_heading(painter, frame, heading_y, "CALIBRATION");
    painter.text({mx, part_y * s}, part_size * s, Align::centre, menu_colour::subtitle,
                 view.part == CalibrationPart::sound ? "SOUND: TAP TO THE CLICKS"
                                                     : "VISUAL: TAP TO THE FLASHES");
    draw_mark(painter, frame, view);

    const CalibrationLines lines = calibration_lines(view);
    painter.text({mx, first_line_y * s}, first_line_size * s, Align::centre, menu_colour::note,
                 lines.first);
    painter.text({mx, second_line_y * s}, second_line_size * s, Align::centre, menu_colour::hint,
                 lines.second);

    // Taken once, so all the rows drawn in this picture share the same pulse value.
    const float p = pulse(view.menu);
    for (const MenuRow& row : view.menu.rows) {
        // Menu rows point into view.rows by index; one without an entry there is skipped before
        // the index is used below.
        if (row.index >= view.rows.size()) continue;
        const bool selected = row.index == view.menu.cursor;
        draw_row(painter, s, row.rect, selected, p);
        // Row rectangles are used without the scale, so they are already window pixels, unlike the
        // constants above. Text centres itself on the point it is given, so the rectangle's middle
        // is enough: x = 100 with width 300 gives 250.
        painter.text({row.rect.x + row.rect.w / 2, row.rect.y + row.rect.h / 2}, row_label_size * s,
                     Align::centre, row_colour(selected),
                     calibration_row_text(view.rows[row.index], view));
    }
    draw_hint(painter, frame, hint(view));
}

}  // namespace velorin::ui
