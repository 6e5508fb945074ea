/*
 * Paints the backdrop, veil, title banner, portrait frame and laurel through the caller's Painter,
 * keeping no state here. Each function works from back to front, so later strokes and fills lie
 * over earlier ones. The banner takes its pixel scale from the Frame and the portrait diamond from
 * the Painter, while the laurel is sized wholly by its argument. Drawing the background may also
 * make the character's art decode its hall picture or build its stage-sized copy.
 */
#include "ui/decorations.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velorin::ui {

namespace {

constexpr Color background_top{8 / 255.0f, 10 / 255.0f, 28 / 255.0f, 1.0f};
constexpr Color background_bottom{26 / 255.0f, 18 / 255.0f, 40 / 255.0f, 1.0f};
constexpr Color flourish_line{0.91f, 0.77f, 0.45f, 0.8f};
constexpr Color portrait_well{0.04f, 0.03f, 0.10f, 0.85f};
constexpr Color portrait_ring{0.62f, 0.44f, 0.16f, 1.0f};

// Title banner, in reference pixels at a title size of 30.
constexpr float banner_reference_size = 30.0f;
constexpr float flourish_length = 120.0f;
// Caps how far the flourishes grow with the title: at scale 1 a title of size 60 asks for a factor
// of 2 and gets 1.6, so each line is 192 pixels long instead of 240.
constexpr float flourish_max_stretch = 1.6f;
constexpr float flourish_gap = 18.0f;
constexpr float title_spacing = 0.12f;  // of the font size

// The window, not the stage: the stage may reach past the window or leave bars beside it, and
// those bars need paint too.
Path whole_window(const Frame& frame) {
    return Path().rect(0.0f, 0.0f, frame.width, frame.height);
}

}  // namespace

void draw_background(Painter& painter, const Frame& frame, const CharacterArt& art) {
    // An opaque hall picture covers the whole window: the gradient under it
    // would never show.
    const LoadedImage* hall = art.background();
    const bool covered = hall && hall->opaque && frame.x <= 0.0f && frame.y <= 0.0f &&
                         frame.x + frame.w >= frame.width && frame.y + frame.h >= frame.height;
    if (!covered)
        painter.fill(whole_window(frame), LinearGradient{.from = {0.0f, 0.0f},
                                                         .to = {0.0f, frame.height},
                                                         .start = background_top,
                                                         .end = background_bottom});
    if (!hall) return;
    // Drawn from the copy made for this stage size, on whole pixels, the
    // picture is a plain copy instead of a resampling every frame.
    const bool keepable = frame.w >= 1.0f && frame.h >= 1.0f && frame.w <= max_image_side &&
                          frame.h <= max_image_side;
    const float x = std::round(frame.x);
    const float y = std::round(frame.y);
    // The range was checked while the sides were still floats, so the conversion to int stays in
    // bounds. A stage that fails the check gets 0 here, which is not used because `scaled` is then
    // null and the unscaled picture is drawn below.
    const int w = keepable ? static_cast<int>(std::lround(frame.w)) : 0;
    const int h = keepable ? static_cast<int>(std::lround(frame.h)) : 0;
    const CanvasImage* scaled = keepable ? art.stage_picture(w, h) : nullptr;
    if (scaled) {
        const float fw = static_cast<float>(w);
        const float fh = static_cast<float>(h);
        painter.fill(Path().rect(x, y, fw, fh),
                     ImagePaint{.image = scaled, .x = x, .y = y, .w = fw, .h = fh});
        return;
    }
    painter.fill(
        Path().rect(frame.x, frame.y, frame.w, frame.h),
        ImagePaint{.image = &hall->image, .x = frame.x, .y = frame.y, .w = frame.w, .h = frame.h});
}

void draw_dim(Painter& painter, const Frame& frame, float alpha) {
    Color veil = palette::dim;
    // Replaces the palette colour's own opacity instead of multiplying it.
    veil.a = alpha;
    painter.fill(whole_window(frame), veil);
}

void draw_title_banner(Painter& painter, const Frame& frame, float y, float size) {
    draw_title_banner_within(painter, frame, 0.0f, frame.width, y, size);
}

void draw_title_banner_within(Painter& painter, const Frame& frame, float x0, float x1, float y,
                              float size) {
    const float c = frame.scale;
    // The title's size relative to the reference size at this window scale, so a banner that grows
    // with the window keeps its proportions: size 60 at scale 2 gives 1.
    const float d = size / (banner_reference_size * c);
    float g = std::min(d, flourish_max_stretch) * flourish_length * c;
    const float h = flourish_gap * c;
    const float e = (x1 - x0) / 2.0f;
    const float m = (x0 + x1) / 2.0f;

    const float w = painter.text_width(size, title_spacing * size, game_title);
    // Half the banner is half the text, the gap and one flourish; the factor shrinks all three
    // together and does not enlarge them. With a text width of 240, a gap of 18 and a flourish of
    // 120, half is 258 pixels; a span of 258 offers only 129, so the factor is 0.5 and size 30
    // becomes 15.
    const float l = std::min(1.0f, e / (w / 2.0f + h + g));
    size *= l;
    g *= l;
    const float spacing = title_spacing * size;
    painter.gold_text({m, y}, size, spacing, Align::centre, game_title);

    // Measured again at the final size, so the flourishes start from the width of the text as
    // drawn.
    const float fitted = painter.text_width(size, spacing, game_title);
    for (const float sign : {-1.0f, 1.0f}) {
        const float b = m + sign * (l * h + fitted / 2.0f);
        const float end = b + sign * g;
        painter.stroke(Path().move_to({b, y}).line_to({end, y}), flourish_line, 1.6f * c);
        painter.fill(diamond({b, y}, 5.0f * c), palette::gold_light);
        painter.fill(diamond({end, y}, 3.5f * c), palette::gold_dark);
    }
}

void draw_portrait_diamond(Painter& painter, Point centre, float r, const CanvasImage* portrait,
                           float emphasis) {
    const float s = painter.scale();
    const Path shape = diamond(centre, r);
    painter.fill(shape, portrait_well);
    // Without a usable picture the dark well stays visible inside the rim.
    if (portrait && *portrait) {
        // The picture fills the square around the diamond, and the shape cuts off its corners.
        painter.fill(shape, ImagePaint{.image = portrait,
                                       .x = centre.x - r,
                                       .y = centre.y - r,
                                       .w = 2.0f * r,
                                       .h = 2.0f * r});
    }
    painter.stroke(shape, palette::gold_dark, 3.0f * s);
    Color ring = portrait_ring;
    // An emphasis of 1 gives an opacity of 0.9, and values from about 1.11 upwards are fully
    // opaque.
    ring.a = std::clamp(emphasis * 0.9f, 0.0f, 1.0f);
    painter.stroke(diamond(centre, r + 8.0f * s), ring, 1.4f * s);
}

void draw_laurel(Painter& painter, Point centre, float size, Color colour) {
    constexpr float pi = std::numbers::pi_v<float>;
    constexpr int leaves = 7;
    const Color leaf = with_alpha(colour, 0.9f);
    for (int i = 0; i < leaves; ++i) {
        // The angle is measured from straight up and runs from 0.92 pi, near the bottom, to 0.32
        // pi in steps of 0.1 pi, which leaves the wreath open at the top.
        const float a = (0.92f - 0.6f * static_cast<float>(i) / (leaves - 1)) * pi;
        const float across = std::sin(a) * size;
        const float up = std::cos(a) * size;
        for (const float side : {-1.0f, 1.0f}) {
            // Each leaf moves and turns the painter's coordinates; without the save and restore
            // these changes would pile up from leaf to leaf.
            painter.save();
            painter.translate(centre.x + side * across, centre.y - up);
            // The turn is zero level with the centre, and the opposite sign on each side makes the
            // branches mirror images.
            painter.rotate(-side * (a - pi / 2.0f));
            painter.fill(Path().ellipse({0.0f, 0.0f}, 0.1f * size, 0.24f * size), leaf);
            painter.restore();
        }
    }
}

}  // namespace velorin::ui
