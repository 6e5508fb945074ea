#pragma once
// The offscreen picture layer: a device without a window, render targets the
// canvas draws into, and the read-back of a texture into plain RGBA pixels.
// Over Cairo the device is the CPU; a target's texture holds its pixels in
// the target's format once the canvas has been presented into it.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "ui/shot/shot_error.hpp"

typedef struct _cairo_surface cairo_surface_t;

namespace velorin::ui {

enum class PixelFormat {
    rgba8_unorm,
    rgba8_unorm_srgb,
    bgra8_unorm,
    bgra8_unorm_srgb,
    rgba16_float,
    depth32_float,
};

// The format's name as error texts give it ("Rgba8Unorm").
std::string_view format_name(PixelFormat format);
std::size_t bytes_per_pixel(PixelFormat format);

// A target no wider or higher than this is created, as a GPU's default
// texture limit; the message names the size asked for.
inline constexpr std::uint32_t max_target_side = 8192;

// Any texture in memory: `height` rows of `row_bytes` bytes.
struct TextureView {
    std::span<const std::uint8_t> texels;
    std::size_t row_bytes = 0;
    PixelFormat format = PixelFormat::rgba8_unorm;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Pixels of four bytes R, G, B, A, rows top to bottom without padding.
struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

// Row length of the read-back buffer: width * 4 bytes rounded up to a
// multiple of 256, as the texture copy requires.
std::size_t padded_row_bytes(std::uint32_t width);

// Copies the texture into a read-back buffer of padded rows, then strips the
// padding, swapping red and blue of the BGRA formats. Only the four 8-bit
// RGBA and BGRA formats are accepted.
[[nodiscard]] std::expected<RgbaImage, ShotError> read_image(const TextureView& texture);

class Target {
  public:
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    PixelFormat format() const { return format_; }

    // The Cairo surface (premultiplied ARGB32) the canvas draws into.
    cairo_surface_t* surface() const { return surface_.get(); }

    // Copies what was drawn into the texture, in the target's format with
    // straight alpha; formats that are not 8-bit RGBA or BGRA stay blank.
    void present();
    TextureView texture() const;

  private:
    friend class Headless;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    PixelFormat format_ = PixelFormat::rgba8_unorm;
    std::shared_ptr<cairo_surface_t> surface_;
    std::vector<std::uint8_t> texels_;
};

class Headless {
  public:
    // Creates the device; over Cairo this cannot fail.
    [[nodiscard]] static std::expected<Headless, ShotError> blocking();

    // A target of the size, cleared to transparent black. Fails for a size
    // beyond the texture limit or one the canvas cannot allocate.
    [[nodiscard]] std::expected<Target, ShotError> target(std::uint32_t width, std::uint32_t height,
                                                          PixelFormat format) const;

    [[nodiscard]] std::expected<RgbaImage, ShotError> read_image(const Target& target) const;
};

}  // namespace velorin::ui
