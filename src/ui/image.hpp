#pragma once
// Pictures decoded for drawing (hall pictures and portraits): Cairo image
// surfaces in premultiplied ARGB, decoded by SDL2_image from bytes in memory.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace velorin::ui {

// A picture no larger than this in either direction, and with no more pixels
// than the second limit, is decoded; the hall pictures are a few megapixels.
inline constexpr std::int64_t max_image_side = 16384;
inline constexpr std::int64_t max_image_pixels = 40'000'000;
// Picture files beyond this size are not read at all.
inline constexpr std::size_t max_image_file_bytes = 64u << 20;

// Shared by reference counting; an empty image has no surface.
class CanvasImage {
  public:
    CanvasImage() = default;
    // Takes over one reference of the surface.
    explicit CanvasImage(cairo_surface_t* surface);

    cairo_surface_t* surface() const { return surface_.get(); }
    int width() const;
    int height() const;
    explicit operator bool() const { return surface_ != nullptr; }

  private:
    std::shared_ptr<cairo_surface_t> surface_;
};

struct LoadedImage {
    CanvasImage image;
    int width = 0;
    int height = 0;
    bool opaque = false;  // no pixel lets anything behind it show
};

bool image_within_limits(std::int64_t width, std::int64_t height);
// "picture of {w}x{h} pixels is larger than the limit of ..."
std::string image_too_large(std::int64_t width, std::int64_t height);

// Writes straight-alpha RGBA rows into the Cairo image surface of the same
// size, premultiplied as Cairo keeps them; true when every pixel is opaque.
bool store_rgba(cairo_surface_t* surface, const std::uint8_t* rgba, std::size_t row_bytes);

// The picture resampled to the size, once, so that drawing it later is a
// plain copy (of an opaque surface, when the picture is opaque); empty for an
// empty picture or a size beyond the limits.
CanvasImage scaled_copy(const CanvasImage& image, int width, int height, bool opaque);

// Decodes a picture held in memory: PNG with libpng, JPEG and BMP with
// SDL2_image; any other kind is refused. The size the header claims is
// checked before anything is decoded; fails with the decoder's reason or the
// size limit's message.
std::optional<LoadedImage> decode_image(std::span<const std::uint8_t> bytes, std::string& error);

// Reads the whole file and decodes it. A file that cannot be read gives
// nothing silently; one that cannot be decoded prints
// "Failed to load {path}: {error}" to standard error and gives nothing.
std::optional<LoadedImage> load_image(const std::filesystem::path& path);

}  // namespace velorin::ui
