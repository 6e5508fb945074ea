#include "ui/view/track_geometry.hpp"

#include <algorithm>

namespace velorin::ui {

namespace {

// A spark's offset and radius are in lane widths: x is doubled across the
// lane, y down from the strike line; the radius is size x 5 reference pixels.
constexpr float spark_spread = 2.0f;
constexpr float spark_radius_unit = 5.0f;
constexpr float spark_min_radius = 0.2f;  // of the full radius, as it dies

// Reference pixels: the window-wide banner is chosen when the track's left
// edge leaves less than 260 px between the portrait block (390 px) and it.
constexpr float banner_height = 56.0f;
constexpr float banner_left = 390.0f;
constexpr float banner_min_width = 260.0f;
constexpr float banner_track_gap = 12.0f;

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
    return {track.strike_span().at(0.5f), track.strike_y() - popup_rise * scale};
}

Range banner_range(const TrackGeometry& track, const Frame& frame) {
    const float s = frame.scale;
    const float y = std::clamp(banner_height * s, std::min(track.far_y(), track.strike_y()),
                               std::max(track.far_y(), track.strike_y()));
    const float xl = track.span_at(y).left;
    if (xl - banner_left * s > banner_min_width * s) {
        return {banner_left * s, xl - banner_track_gap * s};
    }
    return {0.0f, frame.width};
}

}  // namespace velorin::ui
