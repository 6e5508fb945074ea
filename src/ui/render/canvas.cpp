/*
 * Keeps one image surface at the requested size and reads single pixels back from it.
 */
#include "ui/render/canvas.hpp"

#include <cairo.h>

#include <algorithm>
#include <cstring>

namespace velorin::ui {

void Canvas::SurfaceDeleter::operator()(cairo_surface_t* surface) const {
    cairo_surface_destroy(surface);
}

void Canvas::resize(std::uint32_t width, std::uint32_t height) {
    width = std::max(width, 1u);
    height = std::max(height, 1u);
    // An unchanged size also keeps what was drawn; a new surface starts fully transparent.
    if (surface_ && width == width_ && height == height_) return;
    surface_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width),
                                              static_cast<int>(height)));
    width_ = width;
    height_ = height;
}

std::uint32_t Canvas::pixel(std::uint32_t x, std::uint32_t y) const {
    if (!surface_ || x >= width_ || y >= height_) return 0;
    // Cairo may hold pending drawing until a flush.
    cairo_surface_flush(surface_.get());
    const unsigned char* data = cairo_image_surface_get_data(surface_.get());
    if (!data) return 0;
    const int stride = cairo_image_surface_get_stride(surface_.get());
    std::uint32_t value = 0;
    // Rows are `stride` bytes apart: with a stride of 40, (3, 2) is at 80 + 12 = 92.
    std::memcpy(&value,
                data + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) + x * 4u,
                sizeof value);
    return value;
}

}  // namespace velorin::ui
