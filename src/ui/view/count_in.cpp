/*
 * Places and paints the count-in digit. The centre comes from the track's geometry in window
 * pixels, while the sizes are reference pixels that the frame's scale converts.
 */
#include "ui/view/count_in.hpp"

#include <string>

#include "ui/path.hpp"
#include "ui/view/track_geometry.hpp"

namespace velorin::ui {
namespace {

constexpr float track_fraction = 0.5f;  // how far down the track the digit stands
constexpr float disc_radius = 64.0f;
constexpr float digit_size = 96.0f;
constexpr Color disc_colour{0.02f, 0.02f, 0.07f, 0.72f};
constexpr Color rim_colour{0.91f, 0.77f, 0.45f, 0.7f};
constexpr float rim_width = 2.0f;

}  // namespace

Point count_in_centre(const Frame& frame, const Layout& layout) {
    const TrackGeometry track(frame, layout);
    const float y = track.height_at(track_fraction);
    const auto span = track.span_at(y);
    // The middle is taken between the track's edges at this very height, so the digit follows the
    // track's shape there.
    return {(span.left + span.right) / 2, y};
}

void draw_count_in(Painter& painter, const Frame& frame, const Layout& layout, int digit) {
    if (digit <= 0) return;
    const float s = frame.scale;
    const Point centre = count_in_centre(frame, layout);
    Path disc;
    disc.circle(centre, disc_radius * s);
    painter.fill(disc, disc_colour);
    // The rim goes over the disc's edge, and the digit over both.
    painter.stroke(disc, rim_colour, rim_width * s);
    painter.gold_text(centre, digit_size * s, 0.0f, Align::centre, std::to_string(digit));
}

}  // namespace velorin::ui
