// The overlays drawn over the play picture: the pause menu, and the panel
// shown while a song is prepared.
#include <array>
#include <string_view>

#include "ui/decorations.hpp"
#include "ui/screens/menu_style.hpp"
#include "ui/screens/screen_texts.hpp"
#include "ui/screens/screens.hpp"

namespace velorin::ui {

namespace {

constexpr float pause_dim = 0.6f;
constexpr float pause_heading_y = 150.0f;
// Looked up by row.index in draw_labelled_rows, so the order must match the indexes of the pause
// menu's rows.
constexpr std::array<std::string_view, 4> pause_labels{"Resume", "Restart", "Settings",
                                                       "Back to songs"};

constexpr float loading_dim = 0.35f;
// The panel, its text and the progress trough, around the window's centre.
constexpr float panel_above = 70.0f;
constexpr float panel_width = 460.0f;
constexpr float panel_height = 160.0f;
// Derived from the width, so the panel stays centred when panel_width changes.
constexpr float panel_half_width = panel_width / 2;
constexpr float panel_radius = 12.0f;
constexpr float panel_outline = 1.4f;
constexpr Color panel_fill{0.03f, 0.03f, 0.09f, 0.88f};
constexpr Color panel_edge{0.91f, 0.77f, 0.45f, 0.7f};
constexpr float loading_text_above = 22.0f;
constexpr float loading_text_size = 26.0f;
constexpr float trough_below = 8.0f;
constexpr float trough_width = 320.0f;
constexpr float trough_height = 6.0f;
constexpr float trough_half_width = trough_width / 2;
// Half of trough_height, which makes the ends of the trough round.
constexpr float trough_radius = 3.0f;
constexpr Color trough_colour{0.97f, 0.95f, 0.90f, 0.14f};
constexpr Color bar_colour{1.0f, 0.93f, 0.72f, 1.0f};
constexpr float caption_below = 42.0f;
constexpr float caption_size = 16.0f;

}  // namespace

// The dim goes first, since it must darken the play picture but not the heading, rows and hint
// drawn after it.
void draw_pause(Painter& painter, const Frame& frame, const PauseView& view) {
    draw_dim(painter, frame, pause_dim);
    draw_heading(painter, frame, pause_heading_y, "PAUSED");
    draw_labelled_rows(painter, view.menu, pause_labels);
    draw_hint(painter, frame, "Up/Down Select    Enter Confirm    Esc Resume");
}

// Everything is placed from the window's centre and painted from back to front: dim, panel, text,
// trough, bar. In a 1280 x 720 window at scale 1 the panel covers x 410 to 870 and y 290 to 450,
// so it reaches 70 above the centre and 90 below.
void draw_loading(Painter& painter, const Frame& frame, const LoadingView& view) {
    const float s = frame.scale;
    draw_dim(painter, frame, loading_dim);
    const float mx = frame.width / 2;
    const float my = frame.height / 2;

    Path panel;
    panel.rounded_rect(mx - panel_half_width * s, my - panel_above * s, panel_width * s,
                       panel_height * s, panel_radius * s);
    painter.fill(panel, panel_fill);
    painter.stroke(panel, panel_edge, panel_outline * s);

    painter.text({mx, my - loading_text_above * s}, loading_text_size * s, Align::centre,
                 menu_colour::selected, "Tuning the piano...");

    const float tx = mx - trough_half_width * s;
    // This is the trough's top edge: with the centre at 360 and scale 1 it fills y 368 to 374.
    const float ty = my + trough_below * s;
    Path trough;
    trough.rounded_rect(tx, ty, trough_width * s, trough_height * s, trough_radius * s);
    painter.fill(trough, trough_colour);

    // The trough's width goes in already scaled, so the span comes back in window pixels, with its
    // x counted from the trough's left end. That is why tx is added when the bar is drawn.
    const BarSpan bar = loading_span(view.progress, view.seconds, trough_width * s);
    // A span without width draws no bar and leaves the empty trough showing.
    if (bar.w > 0.0f) {
        Path fill;
        fill.rounded_rect(tx + bar.x, ty, bar.w, trough_height * s, trough_radius * s);
        painter.fill(fill, bar_colour);
    }
    // Takes the same progress and seconds as the bar, so the two describe the same moment.
    painter.text({mx, my + caption_below * s}, caption_size * s, Align::centre, menu_colour::note,
                 loading_caption(view.progress, view.seconds));
}

}  // namespace velorin::ui
