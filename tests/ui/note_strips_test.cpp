// Notes filled from the kept gradient strips look like notes filled with the
// gradient itself: the same shape, colours within a pixel's step of the
// gradient, also after wider notes, taller notes and other colours have been
// drawn with the same strips, and exactly the gradient for a fading note.
#include "ui/view/note_strips.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "font_fixture.hpp"
#include "ui/paint.hpp"
#include "ui/painter.hpp"

namespace velorin::ui {
namespace {

constexpr int side = 400;

// A transparent square picture with a painter over it.
class Picture {
  public:
    explicit Picture(const Font& font)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side)),
          cr_(cairo_create(surface_)),
          painter_(cr_, font, 1.0f) {}
    ~Picture() {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    Painter& painter() { return painter_; }
    std::uint32_t pixel(int x, int y) {
        cairo_surface_flush(surface_);
        const auto* row =
            cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
        return reinterpret_cast<const std::uint32_t*>(row)[x];
    }

  private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
    Painter painter_;
};

// The largest difference of one channel between the two pictures.
int largest_difference(Picture& a, Picture& b) {
    int largest = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            for (int shift = 0; shift < 32; shift += 8) {
                const int p = static_cast<int>((a.pixel(x, y) >> shift) & 0xff);
                const int q = static_cast<int>((b.pixel(x, y) >> shift) & 0xff);
                largest = std::max(largest, std::abs(p - q));
            }
    return largest;
}

// The gradient fill the strips stand for: the colours from the note's top to
// its bottom, at the opacity.
void gradient_fill(Painter& painter, const Quad& q, Color top, Color bottom, float opacity) {
    float y0 = q[0].y, y1 = q[0].y, x0 = q[0].x;
    for (const Point& p : q) {
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
        x0 = std::min(x0, p.x);
    }
    painter.fill(polygon(q), LinearGradient{.from = {x0, y0},
                                            .to = {x0, y1},
                                            .start = with_alpha(top, opacity),
                                            .end = with_alpha(bottom, opacity)});
}

// A note as the track gives them: narrower at its top, at fractional pixels.
Quad note(float left, float top, float width, float height) {
    const float slant = width * 0.04f;
    return {Point{left + slant, top}, Point{left + width - slant, top},
            Point{left + width, top + height}, Point{left, top + height}};
}

constexpr Color glow{0.86f, 0.80f, 1.0f, 0.95f};
constexpr Color fill{0.55f, 0.42f, 0.95f, 0.9f};
constexpr Color other_glow{1.0f, 0.85f, 0.55f, 1.0f};
constexpr Color other_fill{0.85f, 0.35f, 0.20f, 0.8f};

struct Case {
    const char* what;
    Quad quad;
    Color top;
    Color bottom;
    float opacity;
    bool exact;  // drawn with the gradient itself
};

// A strip is placed and sized to the nearest pixel, so its colours may lie
// up to one pixel's step of the gradient (premultiplied) from the note's own.
int one_pixel_step(const Case& c) {
    const float height = c.quad[2].y - c.quad[0].y;
    float step = std::abs(c.top.a - c.bottom.a);
    for (const auto part : {&Color::r, &Color::g, &Color::b})
        step = std::max(step, std::abs(c.top.*part * c.top.a - c.bottom.*part * c.bottom.a));
    return static_cast<int>(std::ceil(255.0f * step / height));
}

class NoteStripsTest : public FontTest {};

TEST_F(NoteStripsTest, NotesLookAsFilledWithTheirGradient) {
    // One set of strips for every case in turn, as the frames of a run use it.
    const std::vector<Case> cases = {
        {"small far note", note(180.3f, 40.6f, 48.2f, 4.3f), glow, fill, 1.0f, false},
        {"wider note than any before", note(20.7f, 120.2f, 330.5f, 17.6f), glow, fill, 1.0f, false},
        {"tall near note", note(60.1f, 200.45f, 150.0f, 40.2f), glow, fill, 1.0f, false},
        {"narrow note after the wide one", note(300.5f, 300.5f, 30.0f, 9.5f), glow, fill, 1.0f,
         false},
        {"another character's colours", note(90.0f, 80.9f, 200.0f, 17.6f), other_glow, other_fill,
         1.0f, false},
        {"fading note", note(100.2f, 60.3f, 120.0f, 12.0f), glow, fill, 0.4f, true},
        {"taller than any strip", note(10.0f, 0.5f, 100.0f, 1500.0f), glow, fill, 1.0f, true},
    };
    NoteStrips strips;
    for (const Case& c : cases) {
        Picture kept(font());
        Picture plain(font());
        strips.fill(kept.painter(), c.quad, c.top, c.bottom, c.opacity);
        gradient_fill(plain.painter(), c.quad, c.top, c.bottom, c.opacity);
        EXPECT_LE(largest_difference(kept, plain), c.exact ? 0 : one_pixel_step(c) + 2) << c.what;
        // The note's middle is painted, not left transparent.
        const Point m{(c.quad[0].x + c.quad[2].x) / 2.0f,
                      std::min((c.quad[0].y + c.quad[2].y) / 2.0f, side - 1.0f)};
        EXPECT_NE(kept.pixel(static_cast<int>(m.x), static_cast<int>(m.y)) >> 24, 0u) << c.what;
        // And so is the inside of its lower right corner.
        if (c.quad[2].y < side) {
            const Point r{c.quad[2].x - 2.0f, c.quad[2].y - 1.0f};
            EXPECT_NE(kept.pixel(static_cast<int>(r.x), static_cast<int>(r.y)) >> 24, 0u) << c.what;
        }
    }
}

TEST_F(NoteStripsTest, EmptyAndUnboundedNotesDrawNothing) {
    NoteStrips strips;
    Picture picture(font());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    strips.fill(picture.painter(), note(10.0f, 10.0f, 50.0f, 0.0f), glow, fill, 1.0f);
    strips.fill(picture.painter(), note(10.0f, 10.0f, 0.0f, 20.0f), glow, fill, 1.0f);
    strips.fill(picture.painter(), note(nan, 10.0f, 50.0f, 20.0f), glow, fill, 1.0f);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 70; ++x) ASSERT_EQ(picture.pixel(x, y), 0u) << x << "," << y;
}

}  // namespace
}  // namespace velorin::ui
