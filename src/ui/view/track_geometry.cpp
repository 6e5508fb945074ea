#include "ui/view/track_geometry.hpp"

#include <algorithm>

#include "game/piano/keyboard.hpp"
#include "ui/view/hit_timing.hpp"
#include "ui/view/piano_view.hpp"

namespace velorin::ui {

namespace {

// A spark's offset and radius are in lane widths: x is doubled across the
// lane, y down from the strike line; the radius is size x 5 reference pixels.
constexpr float spark_spread = 2.0f;
constexpr float spark_radius_unit = 5.0f;
constexpr float spark_min_radius = 0.2f;  // of the full radius, as it dies

// Reference pixels: the HUD's middle column starts right of the portrait
// block and keeps this gap to the track.
constexpr float banner_left = 390.0f;
constexpr float banner_track_gap = 12.0f;
constexpr float banner_min_width = 160.0f;

// Reference pixels kept free around the track: the strike line's glow
// reaches 1 % of the track's width and 8 px past its edges.
constexpr float track_side_room = 14.0f;
constexpr float track_top_room = 6.0f;

// The highest fall fraction a note is drawn at.
constexpr float max_fall = 1.3f;

}  // namespace

TrackGeometry::TrackGeometry(const Frame& frame, const Layout& layout)
    : frame_(frame), layout_(&layout) {
    far_y_ = frame.y + layout.top_left.y * frame.h;
    strike_y_ = frame.y + layout.strike_y * frame.h;
}

Span TrackGeometry::span_at(float y) const {
    const float v = frame_.h > 0.0f ? (y - frame_.y) / frame_.h : layout_->strike_y;
    return {frame_.x + layout_->left_at(v) * frame_.w, frame_.x + layout_->right_at(v) * frame_.w};
}

float TrackGeometry::fall_y(float f) const {
    return height_at(layout_->fall_fraction(std::clamp(f, 0.0f, max_fall)));
}

Point TrackGeometry::lane_hit_point(std::uint32_t lane) const {
    return {strike_span().at((static_cast<float>(lane) + 0.5f) / 4.0f), strike_y_};
}

Point spark_centre(const TrackGeometry& track, const Spark& spark) {
    const Point hit = track.lane_hit_point(spark.lane);
    const float lw = track.lane_width();
    return {hit.x + spark_spread * spark.x * lw, hit.y + spark_spread * spark.y * lw};
}

float spark_radius(const Spark& spark, float scale) {
    const float t = 1.0f - spark.age / spark.life;
    return std::max(t, spark_min_radius) * spark.size * spark_radius_unit * scale;
}

Point lane_letter_point(const TrackGeometry& track, std::uint32_t lane) {
    const float y = track.height_at(lane_letter_depth);
    return {track.span_at(y).at((static_cast<float>(lane) + 0.5f) / 4.0f), y};
}

Point popup_point(const TrackGeometry& track, float scale) {
    const float letters = track.height_at(lane_letter_depth);
    return {track.span_at(letters).at(0.5f), letters + popup_below_letters * scale};
}

StageBox track_box(const Layout& layout, float scale, float aspect, bool piano) {
    const float v0 = layout.top_left.y;
    const float width = layout.right_at(layout.strike_y) - layout.left_at(layout.strike_y);
    // The keyboard hangs 2.7 white-key widths (of 18 across the track) below
    // the strike line; the popup lies below it.
    const float keyboard = piano_view::keyboard_depth / static_cast<float>(white_count);
    const float v1 = piano ? layout.strike_y + keyboard * width * aspect
                           : v0 + (layout.strike_y - v0) * lane_letter_depth;
    // Under the popup lie its timing text and the hit-error bar.
    const float under_popup = std::max(popup_half_height, hit_bar_reach);
    const float below =
        piano ? piano_view::popup_below_keyboard + under_popup : popup_below_letters + under_popup;
    const float overhang = 0.01f * width;
    return {.u0 = std::min(layout.left_at(v0), layout.left_at(v1)) - overhang,
            .v0 = v0,
            .u1 = std::max(layout.right_at(v0), layout.right_at(v1)) + overhang,
            .v1 = v1,
            .left = track_side_room * scale,
            .top = track_top_room * scale,
            .right = track_side_room * scale,
            .bottom = below * scale};
}

Range banner_range(const TrackGeometry& track, const Frame& frame) {
    const float s = frame.scale;
    const float bottom = hud_column_bottom * s;
    if (std::min(track.far_y(), track.strike_y()) >= bottom) return {0.0f, frame.width};
    const float y = std::clamp(bottom, std::min(track.far_y(), track.strike_y()),
                               std::max(track.far_y(), track.strike_y()));
    const float xl = std::min(track.span_at(y).left, track.span_at(track.far_y()).left);
    // A track reaching the top so far left leaves no room beside it.
    if (xl - banner_track_gap * s - banner_left * s < banner_min_width * s)
        return {0.0f, frame.width};
    return {banner_left * s, xl - banner_track_gap * s};
}

}  // namespace velorin::ui
