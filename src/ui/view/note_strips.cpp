#include "ui/view/note_strips.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/paint.hpp"

namespace velorin::ui {

namespace {

// Strips are as wide as the widest note seen, rounded up to steps of this
// many pixels so that a note a little wider than the last does not throw
// every strip away. (Their padding would fill a wider note too, but a note
// filled from the strip's pixels themselves takes Cairo's fast copy.)
constexpr int width_step = 64;

struct Box {
    float left, top, right, bottom;
};

Box box_of(const Quad& quad) {
    Box b{quad[0].x, quad[0].y, quad[0].x, quad[0].y};
    for (const Point& p : quad) {
        b.left = std::min(b.left, p.x);
        b.right = std::max(b.right, p.x);
        b.top = std::min(b.top, p.y);
        b.bottom = std::max(b.bottom, p.y);
    }
    return b;
}

}  // namespace

const CanvasImage* NoteStrips::strip(int height) {
    if (strips_.size() <= static_cast<std::size_t>(height)) strips_.resize(height + 1);
    CanvasImage& made = strips_[height];
    if (made) return &made;
    CanvasImage image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height));
    // Without memory for it the note takes the gradient itself: a surface in
    // error would put the whole canvas in error.
    if (cairo_surface_status(image.surface()) != CAIRO_STATUS_SUCCESS) return nullptr;
    made = std::move(image);
    cairo_t* cr = cairo_create(made.surface());
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, height);
    cairo_pattern_add_color_stop_rgba(gradient, 0, top_.r, top_.g, top_.b, top_.a);
    cairo_pattern_add_color_stop_rgba(gradient, 1, bottom_.r, bottom_.g, bottom_.b, bottom_.a);
    cairo_set_source(cr, gradient);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_pattern_destroy(gradient);
    cairo_destroy(cr);
    cairo_surface_flush(made.surface());
    return &made;
}

void NoteStrips::fill(Painter& painter, const Quad& quad, Color top, Color bottom, float opacity) {
    const Box box = box_of(quad);
    if (!(box.bottom > box.top) || !(box.right > box.left)) return;
    const float span = std::round(box.bottom - box.top);
    const float across = std::ceil(box.right - box.left) + 2.0f;
    const auto gradient_fill = [&] {
        painter.fill(polygon(quad), LinearGradient{.from = {box.left, box.top},
                                                   .to = {box.left, box.bottom},
                                                   .start = with_alpha(top, opacity),
                                                   .end = with_alpha(bottom, opacity)});
    };
    // A fading note, or one beyond the strips' size, takes the gradient itself.
    if (opacity < 1.0f || !(span <= max_height) || !(across <= 4.0f * max_height))
        return gradient_fill();
    if (top != top_ || bottom != bottom_ || across > static_cast<float>(width_)) {
        strips_.clear();
        top_ = top;
        bottom_ = bottom;
        width_ = std::max(width_, (static_cast<int>(across) / width_step + 1) * width_step);
    }
    const CanvasImage* image = strip(std::max(static_cast<int>(span), 1));
    if (!image) return gradient_fill();
    cairo_t* cr = painter.canvas();
    cairo_save(cr);
    trace_path(cr, polygon(quad));
    // At whole pixels the strip is copied, not resampled; the rows the note's
    // edges touch beyond it take its first and last row.
    cairo_set_source_surface(cr, image->surface(), std::floor(box.left) - 1.0, std::round(box.top));
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace velorin::ui
