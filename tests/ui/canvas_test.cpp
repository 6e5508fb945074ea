/*
 * Checks how the canvas limits its size, when a resize keeps its surface and what a move leaves
 * behind, then that the font built into the program matches the shipped file and loads with
 * sensible metrics.
 */
#include "ui/canvas.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "ui/font.hpp"

namespace velorin::ui {
namespace {

TEST(Canvas, ZeroSizedWindowsStillGetOnePixelAndHugeOnesTheLimit) {
    // Each side is clamped on its own to the range 1 to max_canvas_side, so 1280x0 becomes 1280x1.
    const struct {
        std::uint32_t w, h, expected_w, expected_h;
    } cases[] = {
        {0, 0, 1, 1},
        {1280, 0, 1280, 1},
        {100000, 720, max_canvas_side, 720},
        {640, 360, 640, 360},
    };
    for (const auto& c : cases) {
        const auto canvas = Canvas::create(c.w, c.h);
        ASSERT_TRUE(canvas) << canvas.error();
        EXPECT_EQ(canvas->width(), c.expected_w);
        EXPECT_EQ(canvas->height(), c.expected_h);
        EXPECT_EQ(cairo_image_surface_get_width(canvas->surface()), static_cast<int>(c.expected_w));
        EXPECT_EQ(cairo_status(canvas->context()), CAIRO_STATUS_SUCCESS);
    }
}

TEST(Canvas, ResizeKeepsTheSurfaceOfTheSameSizeAndResetsTheContext) {
    Canvas canvas = Canvas::create(64, 32).value();
    cairo_surface_t* first = canvas.surface();
    // Leaves a mark on the context: if resize kept the old transform, the origin would map to 10
    // below instead of 0.
    cairo_translate(canvas.context(), 10, 10);
    ASSERT_TRUE(canvas.resize(64, 32));
    EXPECT_EQ(canvas.surface(), first);
    double x = 0, y = 0;
    cairo_user_to_device(canvas.context(), &x, &y);
    EXPECT_EQ(x, 0.0);  // a fresh transform
    ASSERT_TRUE(canvas.resize(128, 32));
    EXPECT_EQ(canvas.width(), 128u);
    EXPECT_EQ(cairo_image_surface_get_width(canvas.surface()), 128);

    Canvas moved = std::move(canvas);
    EXPECT_EQ(moved.width(), 128u);
    // The moved-from canvas gives up its surface, so only one of the two owns it.
    EXPECT_EQ(canvas.surface(), nullptr);
}

TEST(Font, TheBuiltInBytesAreTheShippedFontFile) {
    // The path is relative, so the tests must run from the repository root.
    std::ifstream file("assets/fonts/Cinzel_700Bold.ttf", std::ios::binary);
    ASSERT_TRUE(file);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // Must come first: std::equal below takes no end for the second range and would read past a
    // shorter one.
    ASSERT_EQ(embedded_font_bytes.size(), bytes.size());
    EXPECT_TRUE(
        std::equal(bytes.begin(), bytes.end(), embedded_font_bytes.begin(),
                   [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }));
    const auto font = load_font();
    ASSERT_TRUE(font) << font.error();
    EXPECT_GT(font->ascender(), 0.5f);
    EXPECT_LT(font->descender(), 0.0f);
}

}  // namespace
}  // namespace velorin::ui
