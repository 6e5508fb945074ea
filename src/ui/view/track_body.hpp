#pragma once
// The pieces of the lanes track body, shared by its live drawing and by the
// pictures the play view keeps between frames.
#include <array>
#include <cstdint>
#include <optional>

#include "character/theme.hpp"
#include "game/judge/grade.hpp"
#include "game/run/effects.hpp"
#include "ui/painter.hpp"
#include "ui/view/track_geometry.hpp"

namespace velorin::ui {

// How opaque a lanes note is at linear fall fraction f: it fades in over the
// first 12 % of its fall, a missed note keeps falling at 35 %; nothing for a
// note outside 0..1.3 or one that was hit.
std::optional<float> note_fade(float f, std::optional<Grade> grade);

// The dark body, from the far line to the strike line.
void fill_track_body(Painter& painter, const TrackGeometry& track);

// A lane's quarter of the track, far line to strike line: far-left,
// far-right, near-right, near-left.
std::array<Point, 4> lane_quarter(const TrackGeometry& track, std::uint32_t lane);

// How strongly a lane glows: its flash, or 0.55 while its key is held; the
// glow's opacity at the strike line is half of it, at most 1.
float lane_glow(const Effects& effects, std::uint32_t lane);
inline float glow_strength(float glow) {
    return glow * 0.5f < 1.0f ? glow * 0.5f : 1.0f;
}

// The glow's paint: the note colour fading in from the far line to `strength`
// of its opacity at the strike line.
LinearGradient lane_glow_paint(const TrackGeometry& track, const Theme& theme, float strength);

// A lane's hit flash: an ellipse on the strike line that widens as the flash
// `flash` (1 at the hit) dies, filled with white fading out radially from the
// lane's centre to `flash_radius` lane widths, at `strength` of full opacity.
inline constexpr float flash_radius = 0.6f;
Path flash_shape(const TrackGeometry& track, std::uint32_t lane, float flash);
float flash_strength(float flash);
RadialGradient flash_paint(const TrackGeometry& track, std::uint32_t lane, float strength);

// The edges and the lane dividers.
void draw_track_lines(Painter& painter, const TrackGeometry& track, const Theme& theme);

}  // namespace velorin::ui
