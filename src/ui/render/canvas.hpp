#pragma once
// The picture the renderer draws into: a Cairo image surface in
// premultiplied ARGB, made again only when the picture size changes.
#include <cstdint>
#include <memory>

typedef struct _cairo_surface cairo_surface_t;

namespace velorin::ui {

class Canvas {
  public:
    Canvas() = default;
    Canvas(std::uint32_t width, std::uint32_t height) { resize(width, height); }

    // Keeps the surface when the size is unchanged; a size of 0 counts as 1.
    void resize(std::uint32_t width, std::uint32_t height);

    cairo_surface_t* surface() const { return surface_.get(); }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }

    // The pixel at (x, y) as 0xAARRGGBB, premultiplied; 0 outside the picture.
    std::uint32_t pixel(std::uint32_t x, std::uint32_t y) const;

  private:
    struct SurfaceDeleter {
        void operator()(cairo_surface_t* surface) const;
    };
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
};

}  // namespace velorin::ui
