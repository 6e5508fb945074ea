/*
 * Owns a Cairo surface and its context as a pair. Creation starts from an empty canvas and lets
 * resize allocate, so both follow the same limits. A moved-from canvas holds null pointers and
 * zero sizes, so its destructor frees nothing and a later resize can fill it again.
 */
#include "ui/canvas.hpp"

#include <cairo.h>

#include <algorithm>
#include <utility>

namespace velorin::ui {

namespace {

std::uint32_t side(std::uint32_t requested) {
    // A request of 0 becomes 1 and 9000 becomes 8192, which also keeps the later casts to int
    // lossless.
    return std::clamp<std::uint32_t>(requested, 1, max_canvas_side);
}

}  // namespace

std::expected<Canvas, std::string> Canvas::create(std::uint32_t width, std::uint32_t height) {
    Canvas canvas;
    if (auto made = canvas.resize(width, height); !made) return std::unexpected(made.error());
    return canvas;
}

Canvas::Canvas(Canvas&& other) noexcept
    : surface_(std::exchange(other.surface_, nullptr)),
      context_(std::exchange(other.context_, nullptr)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)) {}

Canvas& Canvas::operator=(Canvas&& other) noexcept {
    if (this != &other) {
        release();
        surface_ = std::exchange(other.surface_, nullptr);
        context_ = std::exchange(other.context_, nullptr);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
    }
    return *this;
}

Canvas::~Canvas() {
    release();
}

void Canvas::release() {
    if (context_) cairo_destroy(context_);
    if (surface_) cairo_surface_destroy(surface_);
    context_ = nullptr;
    surface_ = nullptr;
}

std::expected<void, std::string> Canvas::resize(std::uint32_t width, std::uint32_t height) {
    const std::uint32_t w = side(width);
    const std::uint32_t h = side(height);
    if (surface_ && w == width_ && h == height_) {
        // The pixels stay; only the context's state, such as transform, clip and any error, starts
        // afresh.
        cairo_destroy(context_);
        context_ = cairo_create(surface_);
        return {};
    }
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w), static_cast<int>(h));
    // Cairo reports failure through an error surface rather than null. The old pair is released
    // only after this check, so a failed resize leaves the canvas unchanged.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        std::string reason = cairo_status_to_string(cairo_surface_status(surface));
        cairo_surface_destroy(surface);
        return std::unexpected(std::move(reason));
    }
    release();
    surface_ = surface;
    context_ = cairo_create(surface_);
    width_ = w;
    height_ = h;
    return {};
}

}  // namespace velorin::ui
