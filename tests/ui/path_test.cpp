/*
 * Checks the path builders for polygons, diamonds, ellipses and rounded rectangles, and the colour
 * helper with_alpha, on numbers alone. The shape tests reduce a path to the end points of its
 * commands through points_of and compare these, mostly in drawing order. Command kinds and curve
 * controls are read from the commands directly. Nothing is painted, so a failure points at the
 * path data itself.
 */
#include "ui/path.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "ui/paint.hpp"

namespace velorin::ui {
namespace {

using Kind = PathCommand::Kind;

// Curve controls are left out as well as closes, so a curve counts with its end point alone.
std::vector<Point> points_of(const Path& path) {
    std::vector<Point> points;
    for (const PathCommand& c : path.commands())
        if (c.kind != Kind::close) points.push_back(c.to);
    return points;
}

TEST(Diamond, RunsTopRightBottomLeftAndCloses) {
    const Path path = diamond({10, 20}, 5);
    const std::vector<Point> expected = {{10, 15}, {15, 20}, {10, 25}, {5, 20}};
    EXPECT_EQ(points_of(path), expected);
    ASSERT_EQ(path.commands().size(), 5u);
    EXPECT_EQ(path.commands()[0].kind, Kind::move);
    EXPECT_EQ(path.commands()[4].kind, Kind::close);
}

TEST(Polygon, MovesToTheFirstPointAndClosesAndIsEmptyForNoPoints) {
    EXPECT_TRUE(polygon({}).empty());
    const std::vector<Point> points = {{0, 0}, {4, 0}, {2, 3}};
    const Path path = polygon(points);
    EXPECT_EQ(points_of(path), points);
    EXPECT_EQ(path.commands().front().kind, Kind::move);
    EXPECT_EQ(path.commands()[1].kind, Kind::line);
    EXPECT_EQ(path.commands().back().kind, Kind::close);
}

TEST(Ellipse, PassesThroughItsFourExtremes) {
    Path path;
    path.ellipse({0, 0}, 4, 2);
    // The start point comes first and again as the end of the last of four arcs, which makes five
    // points.
    const std::vector<Point> expected = {{4, 0}, {0, 2}, {-4, 0}, {0, -2}, {4, 0}};
    EXPECT_EQ(points_of(path), expected);
    // The first arc's controls lie at 0.5522848 of the radii.
    EXPECT_FLOAT_EQ(path.commands()[1].control1.y, 2 * 0.5522848f);
    EXPECT_FLOAT_EQ(path.commands()[1].control2.x, 4 * 0.5522848f);
}

TEST(RoundedRect, RadiusIsLimitedToHalfTheShorterSide) {
    Path path;
    // Half the shorter side is 12 / 2 = 6, so the outline starts at x = 6 on the top edge.
    path.rounded_rect(0, 0, 210, 12, 100);  // as if the radius were 6
    float top = 1e9f, bottom = -1e9f, left = 1e9f, right = -1e9f;
    for (const Point& p : points_of(path)) {
        top = std::min(top, p.y), bottom = std::max(bottom, p.y);
        left = std::min(left, p.x), right = std::max(right, p.x);
    }
    EXPECT_EQ(top, 0.0f);
    EXPECT_EQ(bottom, 12.0f);
    EXPECT_EQ(left, 0.0f);
    EXPECT_EQ(right, 210.0f);
    EXPECT_EQ(path.commands()[0].to, (Point{6, 0}));
}

TEST(WithAlpha, MultipliesByTheClampedFactor) {
    const Color base{0.2f, 0.4f, 0.6f, 0.8f};
    EXPECT_FLOAT_EQ(with_alpha(base, 0.5f).a, 0.4f);
    // The factor 2 is cut to 1 and leaves 0.8; below, -1 is cut to 0.
    EXPECT_FLOAT_EQ(with_alpha(base, 2.0f).a, 0.8f);
    EXPECT_FLOAT_EQ(with_alpha(base, -1.0f).a, 0.0f);
    EXPECT_EQ(with_alpha(base, 0.5f).r, 0.2f);
}

}  // namespace
}  // namespace velorin::ui
