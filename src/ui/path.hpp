#pragma once
// Paths as plain values: built per shape, handed to the painter to fill or
// stroke, and dropped. Coordinates are window pixels.
#include <span>
#include <vector>

#include "character/layout.hpp"

namespace velorin::ui {

struct PathCommand {
    enum class Kind { move, line, cubic, close };
    Kind kind = Kind::move;
    // move and line use `to`; cubic uses both controls and `to`.
    Point control1{};
    Point control2{};
    Point to{};

    bool operator==(const PathCommand&) const = default;
};

class Path {
  public:
    Path& move_to(Point p);
    Path& line_to(Point p);
    Path& cubic_to(Point c1, Point c2, Point p);
    Path& close();
    Path& rect(float x, float y, float w, float h);
    // Corners of radius r, at most half the shorter side.
    Path& rounded_rect(float x, float y, float w, float h, float r);
    // Built from four cubic arcs.
    Path& ellipse(Point centre, float rx, float ry);
    Path& circle(Point centre, float r) { return ellipse(centre, r, r); }

    std::span<const PathCommand> commands() const { return commands_; }
    bool empty() const { return commands_.empty(); }

  private:
    std::vector<PathCommand> commands_;
};

// The closed path through the top, right, bottom and left points of a
// diamond of radius r around the centre.
Path diamond(Point centre, float r);

// The closed path through the points in order; empty for no points.
Path polygon(std::span<const Point> points);

}  // namespace velorin::ui
