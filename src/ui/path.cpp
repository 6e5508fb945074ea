/*
 * Builds shapes as a flat list of move, line, cubic and close commands. Each Path method appends
 * to the same vector and returns the path itself, so calls chain and several shapes can share one
 * path. The rectangle, rounded rectangle, ellipse and diamond all run clockwise on a screen whose
 * y grows downwards.
 */
#include "ui/path.hpp"

#include <algorithm>

namespace velorin::ui {

namespace {

// Control points at this fraction of the radius make a cubic arc the closest
// match of a quarter circle.
constexpr float arc_factor = 0.5522848f;

}  // namespace

Path& Path::move_to(Point p) {
    commands_.push_back({.kind = PathCommand::Kind::move, .to = p});
    return *this;
}

Path& Path::line_to(Point p) {
    commands_.push_back({.kind = PathCommand::Kind::line, .to = p});
    return *this;
}

Path& Path::cubic_to(Point c1, Point c2, Point p) {
    commands_.push_back(
        {.kind = PathCommand::Kind::cubic, .control1 = c1, .control2 = c2, .to = p});
    return *this;
}

Path& Path::close() {
    commands_.push_back({.kind = PathCommand::Kind::close});
    return *this;
}

Path& Path::rect(float x, float y, float w, float h) {
    return move_to({x, y}).line_to({x + w, y}).line_to({x + w, y + h}).line_to({x, y + h}).close();
}

Path& Path::rounded_rect(float x, float y, float w, float h, float r) {
    // Half the shorter side is where two neighbouring corners meet: a 40 by 20 box asked for r =
    // 15 gets 10.
    r = std::clamp(r, 0.0f, std::min(w, h) / 2.0f);
    // Written as a negation so that a NaN radius also ends as a plain rectangle.
    if (!(r > 0.0f)) return rect(x, y, w, h);
    // Distance of a control point from the box corner: r = 10 gives about 4.48, which leaves 5.52
    // to the end of the arc.
    const float k = r * (1.0f - arc_factor);
    const float right = x + w;
    const float bottom = y + h;
    move_to({x + r, y});
    line_to({right - r, y});
    cubic_to({right - k, y}, {right, y + k}, {right, y + r});
    line_to({right, bottom - r});
    cubic_to({right, bottom - k}, {right - k, bottom}, {right - r, bottom});
    line_to({x + r, bottom});
    cubic_to({x + k, bottom}, {x, bottom - k}, {x, bottom - r});
    line_to({x, y + r});
    cubic_to({x, y + k}, {x + k, y}, {x + r, y});
    return close();
}

Path& Path::ellipse(Point c, float rx, float ry) {
    const float kx = rx * arc_factor;
    const float ky = ry * arc_factor;
    move_to({c.x + rx, c.y});
    cubic_to({c.x + rx, c.y + ky}, {c.x + kx, c.y + ry}, {c.x, c.y + ry});
    cubic_to({c.x - kx, c.y + ry}, {c.x - rx, c.y + ky}, {c.x - rx, c.y});
    cubic_to({c.x - rx, c.y - ky}, {c.x - kx, c.y - ry}, {c.x, c.y - ry});
    cubic_to({c.x + kx, c.y - ry}, {c.x + rx, c.y - ky}, {c.x + rx, c.y});
    return close();
}

Path diamond(Point c, float r) {
    Path path;
    path.move_to({c.x, c.y - r}).line_to({c.x + r, c.y}).line_to({c.x, c.y + r});
    path.line_to({c.x - r, c.y}).close();
    return path;
}

Path polygon(std::span<const Point> points) {
    Path path;
    // front() and subspan(1) below need at least one point.
    if (points.empty()) return path;
    path.move_to(points.front());
    for (const Point& p : points.subspan(1)) path.line_to(p);
    return path.close();
}

}  // namespace velorin::ui
