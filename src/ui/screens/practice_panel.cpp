// The practice panel over the song list: a dark card with the song's title
// and one row per practice choice, its label at the left and its value at
// the right, Start centred.
#include "ui/screens/practice_panel.hpp"

#include <algorithm>

#include "ui/screens/menu_style.hpp"
#include "ui/text/text_fit.hpp"

namespace velorin::ui {

namespace {

// Reference pixels of the 1280 x 720 screen.
constexpr float card_width = 560.0f;
constexpr float card_top = 196.0f;
constexpr float card_padding = 20.0f;
constexpr float card_radius = 14.0f;
constexpr float heading_drop = 30.0f;  // from the card's top to the heading's centre
constexpr float panel_heading_size = 16.0f;
constexpr float panel_heading_spacing = 3.0f;
constexpr float title_drop = 56.0f;
constexpr float title_size = 15.0f;
constexpr float rows_drop = 76.0f;  // from the card's top to the first row
constexpr float row_height = 40.0f;
constexpr float row_inset = 40.0f;  // of the labels and values within a row
constexpr float value_size = 17.0f;

constexpr Color card_fill{0.05f, 0.04f, 0.11f, 0.98f};
constexpr Color card_rim{0.91f, 0.77f, 0.45f, 0.8f};
constexpr Color title_colour{0.97f, 0.95f, 0.90f, 0.8f};

}  // namespace

void draw_practice_panel(Painter& painter, const Frame& frame, const MenuView& menu,
                         const PracticePanelView& panel) {
    const float s = frame.scale;
    const float w = card_width * s;
    const float x = (frame.width - w) / 2;
    const float top = card_top * s;
    const float rows = static_cast<float>(panel.rows.size());
    const float h = (rows_drop + row_height * rows + card_padding) * s;
    const Path card = Path().rounded_rect(x, top, w, h, card_radius * s);
    painter.fill(card, card_fill);
    painter.stroke(card, card_rim, 1.5f * s);

    const float cx = frame.width / 2;
    painter.gold_text({cx, top + heading_drop * s}, panel_heading_size * s,
                      panel_heading_spacing * s, Align::centre, "PRACTICE");
    const float room = w - 2 * card_padding * s;
    const FittedText title = fit_text(painter, title_size * s, 0.0f, panel.title, room);
    painter.text({cx, top + title_drop * s}, title.size, Align::centre, title_colour, title.text);

    const float p = pulse(menu);
    for (std::size_t i = 0; i < panel.rows.size(); ++i) {
        const Rect r{x + card_padding * s,
                     top + (rows_drop + row_height * static_cast<float>(i)) * s, room,
                     row_height * s};
        const bool selected = i == panel.cursor;
        draw_row(painter, s, r, selected, p);
        const Color colour = row_colour(selected);
        const float yc = r.y + r.h / 2;
        const auto& [label, value] = panel.rows[i];
        if (value.empty()) {
            painter.text({cx, yc}, row_label_size * s, Align::centre, colour, label);
            continue;
        }
        painter.text({r.x + row_inset * s, yc}, row_label_size * s, Align::left, colour, label);
        painter.text({r.x + r.w - row_inset * s, yc}, value_size * s, Align::right, colour, value);
    }
}

}  // namespace velorin::ui
