// Draws text and the shared decorations into pictures and checks them by
// sampled pixels; the decorations picture is kept in the build folder
// (test-pictures/decorations.png) to be looked at.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "character/character.hpp"
#include "font_fixture.hpp"
#include "ui/art.hpp"
#include "ui/decorations.hpp"
#include "ui/frame.hpp"
#include "ui/painter.hpp"
#include "ui/shot/headless.hpp"
#include "ui/shot/png.hpp"

namespace velorin::ui {
namespace {

// Paints into pictures in memory and judges the result by reading pixels back. Canvas ties an
// image surface, a context and a painter together: a test paints through painter(), then looks at
// single pixels with at() or at the extent of the ink with ink_box(). Both see everything painted
// since the last clear, so a test that draws twice clears in between. The decorations test paints
// on a headless target instead, and reads its image back once it has been presented.
struct Rgb {
    int r, g, b;
};

// A Cairo image surface with a painter over it.
class Canvas {
  public:
    Canvas(int width, int height, const Font& font, float scale)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
          cr_(cairo_create(surface_)),
          painter_(cr_, font, scale) {}
    // The two create calls of the constructor each hand over a reference, which is given back
    // here.
    ~Canvas() {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    Painter& painter() { return painter_; }
    // The flush makes Cairo finish pending drawing before its memory is read directly. The stride
    // counts bytes, so the row is found on the byte pointer and only then read as 32-bit pixels,
    // with red in bits 16 to 23. Colours are stored premultiplied, so they equal the painted ones
    // only on opaque ground. There is no bounds check: x and y must lie on the surface.
    Rgb at(int x, int y) {
        cairo_surface_flush(surface_);
        const auto* row =
            cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
        const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(row)[x];
        return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
                static_cast<int>(p & 0xff)};
    }
    // The bounding box of pixels whose red channel passes `ink`.
    struct Box {
        // Starts inside out, so that the first ink pixel sets all four sides. With no ink at all
        // `right` stays -1, which is what the tests ask about before they use a box.
        int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
        // The sides are the first and last pixel with ink, and a pixel n covers n to n + 1. Ink in
        // columns 10 to 13 therefore has its centre at (10 + 13 + 1) / 2 = 12.
        float centre_x() const { return (left + right + 1) / 2.0f; }
        float centre_y() const { return (top + bottom + 1) / 2.0f; }
    };
    // `ink` is given the whole colour of a pixel, and the entire surface is searched, so a stray
    // mark anywhere widens the box.
    template <class Ink>
    Box ink_box(Ink ink) {
        Box box;
        const int w = cairo_image_surface_get_width(surface_);
        const int h = cairo_image_surface_get_height(surface_);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (ink(at(x, y))) {
                    box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
                }
        return box;
    }

  private:
    // Members are initialised in this order, and each needs the one before it: the context draws
    // on the surface, the painter through the context.
    cairo_surface_t* surface_;
    cairo_t* cr_;
    Painter painter_;
};

class Pictures : public FontTest {};

TEST_F(Pictures, TextWidthIsZeroForNoTextAndGrowsWithSpacingBetweenLetters) {
    Canvas canvas(16, 16, font(), 1.0f);
    Painter& p = canvas.painter();
    EXPECT_EQ(p.text_width(30, 0, ""), 0.0f);
    EXPECT_EQ(p.text_width(30, 5, ""), 0.0f);
    const float plain = p.text_width(30, 0, "ABC");
    EXPECT_GT(plain, 30.0f);
    // Three letters have two gaps, so a spacing of 10 adds 20 and nothing after the last letter.
    EXPECT_NEAR(p.text_width(30, 10, "ABC"), plain + 20.0f, 1e-3f);
    EXPECT_NEAR(p.text_width(60, 0, "ABC"), 2.0f * plain, 1e-3f);
    // A single letter has no gap, so the spacing must not change its width.
    EXPECT_NEAR(p.text_width(30, 0, "A"), p.text_width(30, 7, "A"), 1e-4f);
}

TEST_F(Pictures, TextIsCentredOnYAndAlignedOnX) {
    Canvas canvas(800, 300, font(), 1.0f);
    Painter& p = canvas.painter();
    p.clear({0, 0, 0, 1});
    const float size = 80.0f;
    p.text({400, 150}, size, Align::centre, {1, 1, 1, 1}, "HOME");
    // White ink only: the shadow is black on black.
    const auto box = canvas.ink_box([](Rgb c) { return c.r > 128; });
    EXPECT_NEAR(box.centre_x(), 400.0f, 2.0f);
    // Capitals need not sit exactly around the middle of the font's size, so the ink may be off by
    // 0.12 * 80 = 9.6 pixels.
    EXPECT_NEAR(box.centre_y(), 150.0f, 0.12f * size) << box.top << ".." << box.bottom;
    // Ink is compared with the advance width, which includes the blank margins at the sides of the
    // outer letters; 8 pixels are allowed for them.
    EXPECT_NEAR(box.right - box.left + 1, p.text_width(size, 0, "HOME"), 0.1f * size);

    p.clear({0, 0, 0, 1});
    p.text({700, 150}, size, Align::right, {1, 1, 1, 1}, "HOME");
    const auto right = canvas.ink_box([](Rgb c) { return c.r > 128; });
    // The ink must end at the anchor or at most 8 pixels before it, from 692 to 700, again because
    // of the blank margin beside the letter.
    EXPECT_LE(right.right, 700);
    EXPECT_GE(right.right, 700 - 0.1f * size);

    p.clear({0, 0, 0, 1});
    p.text({100, 150}, size, Align::left, {1, 1, 1, 1}, "HOME");
    const auto left = canvas.ink_box([](Rgb c) { return c.r > 128; });
    EXPECT_GE(left.left, 100);
    EXPECT_LE(left.left, 100 + 0.1f * size);
}

TEST_F(Pictures, TextHasAShadowDownAndRight) {
    Canvas canvas(400, 200, font(), 1.0f);
    Painter& p = canvas.painter();
    p.clear({0.5f, 0.5f, 0.5f, 1});
    p.text({200, 100}, 100, Align::centre, {0.5f, 0.5f, 0.5f, 1}, "I");
    // The body is the background's colour, so only the shadow shows: black at
    // 65 % over grey, shifted by 6 pixels.
    const auto shadow = canvas.ink_box([](Rgb c) { return c.r < 60; });
    ASSERT_GE(shadow.right, 0) << "no shadow";
    // Where it is not covered by anti-aliased edges: 128 * 0.35.
    int darkest = 255;
    // The box also holds grey pixels and half-covered edges, so the darkest pixel stands for the
    // full shadow.
    for (int y = shadow.top; y <= shadow.bottom; ++y)
        for (int x = shadow.left; x <= shadow.right; ++x)
            darkest = std::min(darkest, canvas.at(x, y).r);
    EXPECT_NEAR(darkest, 45, 3);
    p.clear({0.5f, 0.5f, 0.5f, 1});
    // The same letter in white gives the place of the body. The body hides most of the shadow, but
    // the strip below it still shows the shadow's left edge and the strip to its right the top
    // edge, so the two boxes can be compared side by side.
    p.text({200, 100}, 100, Align::centre, {1, 1, 1, 1}, "I");
    const auto body = canvas.ink_box([](Rgb c) { return c.r > 200; });
    EXPECT_NEAR(shadow.left - body.left, 6, 1);
    EXPECT_NEAR(shadow.top - body.top, 6, 1);
}

TEST_F(Pictures, GoldTextRunsFromLightGoldAtTheTopToDarkGoldAtTheBottom) {
    Canvas canvas(600, 300, font(), 1.0f);
    Painter& p = canvas.painter();
    p.clear({0, 0, 0, 1});
    p.gold_text({300, 150}, 160, 0, Align::centre, "I");
    // Red stays above 200 over the whole gold range, so the box holds the full height of the
    // letter while the black ground drops out.
    const auto box = canvas.ink_box([](Rgb c) { return c.r > 200; });
    ASSERT_GE(box.right, 0);
    const int x = static_cast<int>(box.centre_x());
    // Three pixels in from each end, to stay clear of the softened edges. The letter is shorter
    // than the 160 pixels the gradient spans, so the reds expected below lie a little inside the
    // two end colours.
    const Rgb top = canvas.at(x, box.top + 3);
    const Rgb bottom = canvas.at(x, box.bottom - 3);
    // Light gold (255, 237, 184) at y - size/2 to dark gold (232, 196, 115) at y + size/2.
    EXPECT_GT(top.b, bottom.b + 30);
    EXPECT_GT(top.g, bottom.g + 15);
    EXPECT_NEAR(top.r, 253, 4);
    EXPECT_NEAR(bottom.r, 234, 4);
    EXPECT_GT(top.r, top.g);
    EXPECT_GT(top.g, top.b);
}

TEST_F(Pictures, DecorationsAtThePlacesTheyAreGiven) {
    const Headless headless = Headless::blocking().value();
    Target target = headless.target(1280, 720, PixelFormat::rgba8_unorm).value();
    cairo_t* cr = cairo_create(target.surface());
    {
        const std::vector<Character> characters = scan("tests/fixtures/characters");
        const Art art = Art::load(characters);
        const CharacterArt& nilo = art.at(0);
        const Frame frame = Frame::fit(1280, 720, nilo.background_aspect());
        // Places are given for a 1280 x 720 window and multiplied by s. The checks further down
        // sample the same places without s, so they hold only while s is 1 at this size.
        const float s = frame.scale;
        Painter p(cr, font(), s);
        p.clear(palette::clear);
        draw_background(p, frame, nilo);
        draw_dim(p, frame, 0.35f);
        draw_title_banner_within(p, frame, 390 * s, 900 * s, 40 * s, 30 * s);
        draw_portrait_diamond(p, {92 * s, 78 * s}, 58 * s,
                              nilo.portrait() ? &nilo.portrait()->image : nullptr, 1.0f);
        p.gold_text({168 * s, 52 * s}, 26 * s, 3 * s, Align::left, "NILO");
        const float xr = frame.width - 28 * s;
        p.text({xr, 36 * s}, 12 * s, Align::right, {0.91f, 0.77f, 0.45f, 0.85f}, "SCORE");
        p.text_spaced({xr, 64 * s}, 28 * s, 1 * s, Align::right, {0.97f, 0.95f, 0.90f, 1},
                      "01234567");
        draw_laurel(p, {xr - 34 * s, 128 * s}, 32 * s, palette::gold_dark);
        p.gold_text({xr - 34 * s, 128 * s}, 32 * s, 0, Align::centre, "S");
        draw_title_banner(p, frame, 360 * s, 64 * s);
        p.text_spaced({640 * s, 470 * s}, 38 * s, 2 * s, Align::centre, {1.0f, 0.93f, 0.62f, 1},
                      "PERFECT");
        p.text({640 * s, 690 * s}, 16 * s, Align::centre, palette::cream_hint,
               "ENTER  SELECT     ESC  BACK");
        const Quad track = frame.quad(characters[0].layout.track_quad());
        p.stroke(polygon(track), {0.85f, 0.82f, 1.0f, 0.5f}, 2 * s);
    }
    // The painter's scope has ended by now, so nothing uses the context any more. Drawing has to
    // be finished before the target is presented, saved and read.
    cairo_destroy(cr);
    target.present();

    const auto folder = std::filesystem::path(VELORIN_BINARY_DIR) / "test-pictures";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(save_png(headless, target, folder / "decorations.png"));

    const RgbaImage image = headless.read_image(target).value();
    const auto pixel = [&](int x, int y) {
        // Four bytes a pixel with red first, rows 1280 pixels long without padding: (92, 78)
        // starts at byte (78 * 1280 + 92) * 4 = 399728.
        const std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * 1280 + x) * 4];
        return Rgb{p[0], p[1], p[2]};
    };
    // The portrait's disc shows in the middle of the diamond (portrait colour
    // 230, 200, 150 under the dim veil), the dark well near its corner.
    const Rgb face = pixel(92, 78);
    EXPECT_GT(face.r, 120);
    EXPECT_GT(face.r, face.b);
    // The diamond's gold rim on its left tip.
    const Rgb rim = pixel(92 - 58, 78);
    EXPECT_GT(rim.r, 150);
    EXPECT_GT(rim.r, rim.b + 50);
    // The big banner's flourish line left of the title, at its height.
    const Rgb flourish = pixel(640 - 250, 360);
    EXPECT_GT(flourish.r, 120) << flourish.r;
    // Laurel leaves to the left and right of the rank letter, none below it.
    bool leaf_left = false, leaf_right = false;
    // The laurel's centre as drawn above: xr - 34 with xr = 1280 - 28, so 1218.
    const int cx = 1280 - 28 - 34, cy = 128;
    // Leaves are looked for in a band around the radius of 32, far enough out to miss most of the
    // letter. One bright pixel on a side is enough.
    for (int dx = 24; dx < 40; ++dx) {
        for (int dy = -20; dy < 20; ++dy) {
            leaf_left |= pixel(cx - dx, cy + dy).r > 150;
            leaf_right |= pixel(cx + dx, cy + dy).r > 150;
        }
    }
    EXPECT_TRUE(leaf_left);
    EXPECT_TRUE(leaf_right);
    EXPECT_LT(pixel(cx, cy + 40).r, 100);
}

TEST_F(Pictures, BackgroundCoversTheWindowWithTheHallCroppedAtTheSides) {
    const std::vector<Character> characters = scan("tests/fixtures/characters");
    const Art art = Art::load(characters);
    const CharacterArt& nilo = art.at(0);
    // The 96 x 36 hall (8:3) in a 16:9 window: 1920 x 720 at x = -320.
    const Frame frame = Frame::fit(1280, 720, nilo.background_aspect());
    EXPECT_FLOAT_EQ(frame.x, -320.0f);
    Canvas canvas(1280, 720, font(), frame.scale);
    canvas.painter().clear(palette::clear);
    draw_background(canvas.painter(), frame, nilo);
    // The hall is dim above row 24 of 36 and lit below it, brightest at
    // column 48 of 96: the middle of the window, as the crop is centred.
    const Rgb floor_centre = canvas.at(640, 700);
    const Rgb floor_side = canvas.at(40, 700);
    const Rgb above = canvas.at(640, 100);
    EXPECT_GT(floor_centre.r, 200);
    EXPECT_LT(floor_side.r, floor_centre.r - 100);
    EXPECT_LT(above.r, 120);
    // The picture is resampled once per stage size and kept.
    const CanvasImage* kept = nilo.stage_picture(1920, 720);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->width(), 1920);
    // The same pointer, not merely an equal picture, shows that the second request did not
    // resample.
    EXPECT_EQ(nilo.stage_picture(1920, 720), kept);
    EXPECT_EQ(nilo.stage_picture(2880, 1080)->width(), 2880);
}

TEST_F(Pictures, BackgroundWithoutAPictureIsTheVioletGradient) {
    const Frame frame = Frame::fit(320, 180, default_aspect);
    Canvas canvas(320, 180, font(), frame.scale);
    // Nothing is cleared first: the gradient itself has to cover the surface, from row 0 down to
    // row 179.
    draw_background(canvas.painter(), frame, CharacterArt{});
    const Rgb top = canvas.at(10, 0);
    const Rgb bottom = canvas.at(10, 179);
    EXPECT_NEAR(top.r, 8, 1);
    EXPECT_NEAR(top.b, 28, 1);
    EXPECT_NEAR(bottom.r, 26, 1);
    EXPECT_NEAR(bottom.b, 40, 1);
}

TEST_F(Pictures, BannerShrinksToFitANarrowRange) {
    Canvas canvas(1280, 120, font(), 1.0f);
    Painter& p = canvas.painter();
    p.clear({0, 0, 0, 1});
    const Frame frame = Frame::fit(1280, 720, default_aspect);
    draw_title_banner_within(p, frame, 500, 700, 60, 30);
    const auto box = canvas.ink_box([](Rgb c) { return c.r > 60; });
    // The range is 500 to 700; five pixels of slack allow for soft ends.
    EXPECT_GE(box.left, 495);
    EXPECT_LE(box.right, 705);
    EXPECT_NEAR(box.centre_x(), 600.0f, 3.0f);
    // Wide enough, the flourishes keep their full 120 px beyond the 18 px gap.
    p.clear({0, 0, 0, 1});
    draw_title_banner(p, frame, 60, 30);
    const auto wide = canvas.ink_box([](Rgb c) { return c.r > 60; });
    // The spacing must match the one the banner uses at size 30, as its six gaps make up 21.6
    // pixels of the title's width.
    const float title = p.text_width(30, 3.6f, "VELORIN");
    EXPECT_NEAR(wide.right - wide.left + 1, title + 2 * (18 + 120) + 7, 4.0f);
}

}  // namespace
}  // namespace velorin::ui
