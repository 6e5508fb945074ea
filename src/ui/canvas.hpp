#pragma once
// A drawing surface in memory: a Cairo image surface (premultiplied ARGB32)
// with its context, sized to the window and resized when the window is.
#include <cstdint>
#include <expected>
#include <string>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace velorin::ui {

// The largest canvas made; a window asking for more is drawn at this size.
inline constexpr std::uint32_t max_canvas_side = 8192;

class Canvas {
  public:
    // A canvas of max(width, 1) x max(height, 1) pixels, at most
    // max_canvas_side each; fails with Cairo's reason.
    static std::expected<Canvas, std::string> create(std::uint32_t width, std::uint32_t height);

    Canvas(Canvas&& other) noexcept;
    Canvas& operator=(Canvas&& other) noexcept;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas();

    // Makes a new surface when the size differs (same rules as `create`);
    // the context is made anew either way. Call it at the start of every
    // picture: Cairo keeps a context that met an error (an absurd size or
    // coordinate) in that state, and this one drops it.
    std::expected<void, std::string> resize(std::uint32_t width, std::uint32_t height);

    cairo_t* context() const { return context_; }
    cairo_surface_t* surface() const { return surface_; }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }

  private:
    Canvas() = default;
    void release();
    cairo_surface_t* surface_ = nullptr;
    cairo_t* context_ = nullptr;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
};

}  // namespace velorin::ui
