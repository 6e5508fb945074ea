#pragma once
// Where the pieces of the play picture lie on screen: the track's edges and
// lines, the lane points effects start from, the texts placed around the
// track. Small functions over the frame and the character's layout, so the
// drawing only fills and strokes what they return.
#include <array>
#include <cstdint>

#include "character/layout.hpp"
#include "game/run/effects.hpp"
#include "ui/frame.hpp"

namespace velorin::ui {

// The left and right edges of the track at one screen height.
struct Span {
    float left = 0.0f;
    float right = 0.0f;

    float width() const { return right - left; }
    float at(float fraction) const { return left + (right - left) * fraction; }
};

// The track on screen: its entry (far) line and strike line heights, and the
// edges at any height, extended past the corners. Keeps a reference to the
// layout, which must outlive it.
class TrackGeometry {
  public:
    TrackGeometry(const Frame& frame, const Layout& layout);

    float far_y() const { return far_y_; }
    float strike_y() const { return strike_y_; }
    // The edges at screen height y.
    Span span_at(float y) const;
    Span strike_span() const { return span_at(strike_y_); }
    // The screen height of a point `fraction` of the way from the far line to
    // the strike line (beyond 1 lies below the strike line).
    float height_at(float fraction) const { return far_y_ + (strike_y_ - far_y_) * fraction; }
    // The screen height of a linear fall fraction f, clamped to 0..1.3 before
    // the perspective rule.
    float fall_y(float f) const;

    // The quad of the layout (in stage fractions) on screen.
    Quad to_screen(const Quad& quad) const { return frame_.quad(quad); }
    Quad track_quad() const { return to_screen(layout_->track_quad()); }
    Quad note_quad(int lane, float f) const { return to_screen(layout_->note_quad(lane, f)); }

    // The point a spark of the lane starts from: the lane's centre on the
    // strike line.
    Point lane_hit_point(std::uint32_t lane) const;
    float lane_width() const { return strike_span().width() / 4.0f; }

  private:
    Frame frame_;
    const Layout* layout_;
    float far_y_ = 0.0f;
    float strike_y_ = 0.0f;
};

// Sparks: the centre and radius of one spark on screen; `scale` is the frame's.
Point spark_centre(const TrackGeometry& track, const Spark& spark);
float spark_radius(const Spark& spark, float scale);

// The key letters sit just below the strike line, 1.09 of the way from the
// far line to it.
inline constexpr float lane_letter_depth = 1.09f;
inline constexpr std::array<const char*, 4> lane_letters{"D", "F", "J", "K"};
Point lane_letter_point(const TrackGeometry& track, std::uint32_t lane);

// The judgement popup's centre: over the middle of the track, below the key
// letters, where no note comes towards the strike line.
inline constexpr float popup_below_letters = 44.0f;  // reference pixels
inline constexpr float popup_half_height = 28.0f;    // at its largest, reference pixels
Point popup_point(const TrackGeometry& track, float scale);

// What of the play picture must stay inside the window at any size: the
// track from its far line down to the key letters (in piano mode the
// keyboard), the strike line's glow at its sides and the popup with the timing
// text and the hit-error bar below (room in window pixels at the scale).
// `aspect` is the stage's.
StageBox track_box(const Layout& layout, float scale, float aspect, bool piano);

// The x range of the HUD's middle column (title banner, song title, author,
// progress): the whole window when the track starts below the column, else
// from the portrait block to the track's left edge.
struct Range {
    float x0 = 0.0f;
    float x1 = 0.0f;
};
inline constexpr float hud_column_bottom = 132.0f;  // reference pixels
Range banner_range(const TrackGeometry& track, const Frame& frame);

}  // namespace velorin::ui
