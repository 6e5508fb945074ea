// The title screen: the banner, the subtitle and the three main rows.
#include <array>
#include <string_view>

#include "ui/decorations.hpp"
#include "ui/screens/menu_style.hpp"
#include "ui/screens/screens.hpp"

namespace velorin::ui {

namespace {

constexpr float title_dim = 0.55f;
// These positions and sizes are reference pixels that draw_title multiplies by the frame's scale;
// title_dim is not scaled.
constexpr float banner_y = 150.0f;
constexpr float banner_size = 54.0f;
constexpr float subtitle_y = 200.0f;
constexpr float subtitle_size = 16.0f;

constexpr std::array<std::string_view, 3> title_labels{"Play", "Settings", "Quit"};

}  // namespace

void draw_title(Painter& painter, const Frame& frame, const CharacterArt& art,
                const TitleView& view) {
    const float s = frame.scale;
    // Painted back to front: the dim covers the art but comes before all text, which it would
    // otherwise darken too.
    draw_background(painter, frame, art);
    draw_dim(painter, frame, title_dim);
    draw_title_banner(painter, frame, banner_y * s, banner_size * s);
    // At scale 1.5 the subtitle lands at y = 300 with size 24; frame.width is already scaled, so
    // it is only halved.
    painter.text({frame.width / 2, subtitle_y * s}, subtitle_size * s, Align::centre,
                 menu_colour::subtitle, "A PIANO RHYTHM GAME");
    draw_labelled_rows(painter, view.menu, title_labels);
    draw_hint(painter, frame, "Up/Down Select    Enter Confirm");
}

}  // namespace velorin::ui
