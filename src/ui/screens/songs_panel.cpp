/*
 * Places and paints the box of facts beside the song list. The box is worked out first, from the
 * first row and the frame, and then passed in for painting, so there is nothing to paint when no
 * box comes back. Painting runs from top to bottom with one y that each line moves down, so every
 * later line depends on how many lines the title and author took. The grade badge is drawn around
 * a centre point and knows nothing of the box.
 */
#include "ui/screens/songs_panel.hpp"

#include <algorithm>
#include <string>

#include "ui/screens/menu_style.hpp"
#include "ui/screens/song_details_text.hpp"
#include "ui/text/score_text.hpp"

namespace velorin::ui {
namespace {

// Reference pixels of the 1280 x 720 screen, times the frame's scale.
constexpr float panel_gap = 28.0f;  // from the list's right end
constexpr float panel_width = 340.0f;
constexpr float panel_margin = 20.0f;  // from the window's right edge at least
constexpr float panel_radius = 8.0f;
constexpr float pad = 16.0f;
constexpr float title_size = 18.0f;
constexpr float title_line = 22.0f;
constexpr std::size_t title_lines = 3;
constexpr float author_size = 14.0f;
constexpr float author_line = 18.0f;
constexpr std::size_t author_lines = 2;
constexpr float fact_label_size = 13.0f;
constexpr float fact_size = 14.0f;
constexpr float fact_line = 21.0f;
constexpr float fact_value_inset = 92.0f;  // from the panel's text edge
constexpr float best_heading_size = 12.0f;
constexpr float best_heading_spacing = 1.5f;
constexpr float best_size = 18.0f;
constexpr float badge_height = 22.0f;
constexpr float note_size = 13.0f;

constexpr Color panel_fill{0.04f, 0.04f, 0.10f, 0.62f};
constexpr Color panel_edge{0.91f, 0.77f, 0.45f, 0.35f};
constexpr Color badge_text{0.08f, 0.07f, 0.12f, 1.0f};
constexpr Color full_combo_colour{1.0f, 0.93f, 0.62f, 1.0f};
constexpr Color chosen_colour = menu_colour::selected;

}  // namespace

// At scale 1 in a 1280 wide window, a list ending at x = 900 gives left = 928 and right =
// min(1268, 1260) = 1260, so the panel narrows to 332 instead of crossing the margin.
std::optional<Rect> details_panel(const Frame& frame, const std::vector<MenuRow>& rows) {
    if (rows.empty()) return std::nullopt;
    const float s = frame.scale;
    const Rect& first = rows.front().rect;
    const float left = first.x + first.w + panel_gap * s;
    const float right = std::min(left + panel_width * s, frame.width - panel_margin * s);
    // Holds once the list ends within 48 reference pixels of the window's right edge, the gap plus
    // the margin; a rect of zero or negative width is never returned.
    if (right <= left) return std::nullopt;
    // The height counts visible_song_rows rows even when fewer are passed in, so a short list does
    // not shrink the panel.
    return Rect{left, first.y, right - left, first.h * static_cast<float>(visible_song_rows)};
}

Color grade_badge_colour(Rank grade) {
    switch (grade) {
        case Rank::S:
            return {1.0f, 0.84f, 0.36f, 1.0f};
        case Rank::A:
            return {0.55f, 0.88f, 0.55f, 1.0f};
        case Rank::B:
            return {0.50f, 0.75f, 1.0f, 1.0f};
        case Rank::C:
            return {0.76f, 0.66f, 1.0f, 1.0f};
        // D shares the grey below with any value outside the enumerators. Without a default case,
        // compilers can warn when a new grade is not handled here.
        case Rank::D:
            break;
    }
    return {0.70f, 0.68f, 0.66f, 1.0f};
}

void draw_grade_badge(Painter& painter, Point centre, float height, Rank grade, bool full_combo) {
    const float w = height * 1.1f;
    Path shape;
    shape.rounded_rect(centre.x - w / 2, centre.y - height / 2, w, height, height * 0.25f);
    painter.fill(shape, grade_badge_colour(grade));
    painter.text({centre.x, centre.y}, height * 0.72f, Align::centre, badge_text, rank_name(grade));
    // The box alone is centred; "FC" starts beyond its right edge. For height 22 the box is 24.2
    // wide and the text starts about 16.1 right of the centre, so callers must leave room there.
    if (full_combo) {
        painter.text({centre.x + w / 2 + height * 0.18f, centre.y}, height * 0.5f, Align::left,
                     full_combo_colour, "FC");
    }
}

void draw_details_panel(Painter& painter, const Rect& panel, const SongDetails& details) {
    const float s = painter.scale();
    Path box;
    box.rounded_rect(panel.x, panel.y, panel.w, panel.h, panel_radius * s);
    painter.fill(box, panel_fill);
    painter.stroke(box, panel_edge, 1.0f * s);

    const float x = panel.x + pad * s;
    // A panel narrower than its two pads gives a room of 0, not a negative width to wrap in.
    const float room = std::max(panel.w - 2 * pad * s, 0.0f);
    float y = panel.y + (pad + title_size / 2) * s;
    for (const std::string& line :
         wrapped_lines(painter, title_size * s, details.title, room, title_lines)) {
        painter.text({x, y}, title_size * s, Align::left, menu_colour::selected, line);
        // With three title lines and two author lines at scale 1, y goes from 25 to 91 to 127
        // below the panel's top; raising a line count or height pushes down everything that
        // follows.
        y += title_line * s;
    }
    if (!details.author.empty()) {
        for (const std::string& line :
             wrapped_lines(painter, author_size * s, details.author, room, author_lines)) {
            // The shift of 2 draws the author closer to the title without changing y, so the lines
            // below keep their places.
            painter.text({x, y - 2 * s}, author_size * s, Align::left, menu_colour::subtitle, line);
            y += author_line * s;
        }
    }
    y += 6 * s;

    const float value_x = x + fact_value_inset * s;
    // For a panel 340 wide at scale 1, values start 108 from its left edge and have 340 - 16 - 108
    // = 216 to fit in.
    const float value_room = std::max(panel.x + panel.w - pad * s - value_x, 0.0f);
    // Captures y by reference and moves it one line down per call, so the order of the calls below
    // is the order on screen.
    const auto fact = [&](std::string_view label, std::string_view value) {
        painter.text({x, y}, fact_label_size * s, Align::left, menu_colour::hint, label);
        const std::vector<std::string> shown =
            wrapped_lines(painter, fact_size * s, value, value_room, 1);
        painter.text({value_x, y}, fact_size * s, Align::left, menu_colour::label, shown.front());
        y += fact_line * s;
    };
    fact("Length", length_text(details.length));
    fact("Tempo", tempo_text(details.bpm_low, details.bpm_high));
    fact("Notes/s", densities_text(details.notes_per_second));
    fact("Format", format_text(details));

    y += 8 * s;
    painter.text_spaced({x, y}, best_heading_size * s, best_heading_spacing * s, Align::left,
                        menu_colour::subtitle, best_heading(details));
    y += 24 * s;
    // Leaves before the score, accuracy and note; the code below reads details.best without
    // testing it again.
    if (!details.best) {
        painter.text({x, y}, note_size * s, Align::left, menu_colour::hint, "No best score yet");
        return;
    }
    float after = x;
    if (details.grade) {
        const float h = badge_height * s;
        // The factors 0.55 and 1.1 mirror the badge's own width of 1.1 heights, putting its left
        // edge at x; change them together. Full combo is passed as false because the note below
        // spells it out.
        draw_grade_badge(painter, {x + h * 0.55f, y}, h, *details.grade, false);
        after = x + h * 1.1f + 10 * s;
    }
    const std::string score = score_digits(*details.best);
    painter.text({after, y}, best_size * s, Align::left, chosen_colour, score);
    // Measured with the size and text just drawn and no extra spacing, so the accuracy starts 12
    // reference pixels after the score's end.
    after += painter.text_width(best_size * s, 0.0f, score) + 12 * s;
    const std::string accuracy = accuracy_text(details.accuracy);
    if (!accuracy.empty())
        painter.text({after, y}, fact_size * s, Align::left, menu_colour::label, accuracy);
    y += fact_line * s + 2 * s;
    std::string note(details.date);
    // The dot only separates: without a date the note is just "Full combo", and with neither it
    // stays empty and is not drawn.
    if (details.full_combo) note += note.empty() ? "Full combo" : "  \u00B7  Full combo";
    if (!note.empty()) painter.text({x, y}, note_size * s, Align::left, menu_colour::hint, note);
}

}  // namespace velorin::ui
