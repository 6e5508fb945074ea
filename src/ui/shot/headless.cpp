/*
 * Holds pictures in memory and turns them into plain RGBA bytes. A target has two stores: a Cairo
 * surface that takes the drawing, and a byte texture in the target's own format. present()
 * converts the first into the second, and reading back looks only at the second, so drawing must
 * be presented before it is read. Failures are returned as ShotError values.
 */
#include "ui/shot/headless.hpp"

#include <cairo.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace velorin::ui {

std::string_view format_name(PixelFormat format) {
    switch (format) {
        case PixelFormat::rgba8_unorm:
            return "Rgba8Unorm";
        case PixelFormat::rgba8_unorm_srgb:
            return "Rgba8UnormSrgb";
        case PixelFormat::bgra8_unorm:
            return "Bgra8Unorm";
        case PixelFormat::bgra8_unorm_srgb:
            return "Bgra8UnormSrgb";
        case PixelFormat::rgba16_float:
            return "Rgba16Float";
        case PixelFormat::depth32_float:
            return "Depth32Float";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // point out a missing case.
    return "Unknown";
}

std::size_t bytes_per_pixel(PixelFormat format) {
    // Four 16-bit channels take 8 bytes; the 8-bit colour formats and the single 32-bit depth
    // value take 4.
    return format == PixelFormat::rgba16_float ? 8 : 4;
}

namespace {

bool is_bgra(PixelFormat format) {
    return format == PixelFormat::bgra8_unorm || format == PixelFormat::bgra8_unorm_srgb;
}

bool is_rgba(PixelFormat format) {
    return format == PixelFormat::rgba8_unorm || format == PixelFormat::rgba8_unorm_srgb;
}

}  // namespace

std::size_t padded_row_bytes(std::uint32_t width) {
    if (width == 0) return 0;
    // 64 pixels fill one block of 256 bytes: width 64 gives 63 / 64 + 1 = 1 block, width 65 gives
    // 2, so 512 bytes. Width 0 is handled above because width - 1 would wrap around.
    return (static_cast<std::size_t>(width - 1) / 64 + 1) * 256;
}

[[nodiscard]] std::expected<RgbaImage, ShotError> read_image(const TextureView& texture) {
    // Everything below counts four bytes per pixel, so other formats must stop here.
    if (!is_rgba(texture.format) && !is_bgra(texture.format))
        return std::unexpected(
            ShotError{ShotError::Kind::pixel_format, std::string(format_name(texture.format))});
    const std::size_t row = static_cast<std::size_t>(texture.width) * 4;
    // Source rows may be longer than their pixels, but not shorter, and the last row must be
    // present in full length too; the copies below rely on both.
    if (texture.row_bytes < row || texture.texels.size() < texture.row_bytes * texture.height)
        return std::unexpected(
            ShotError{ShotError::Kind::mapping, "texture is smaller than its size"});

    // The copy into the read-back buffer, rows padded as the GPU lays them out.
    const std::size_t padded = padded_row_bytes(texture.width);
    std::vector<std::uint8_t> buffer(padded * texture.height);
    for (std::uint32_t y = 0; y < texture.height; ++y) {
        std::memcpy(buffer.data() + y * padded, texture.texels.data() + y * texture.row_bytes, row);
    }

    RgbaImage image{.width = texture.width, .height = texture.height, .pixels = {}};
    image.pixels.resize(row * texture.height);
    // The sRGB formats are treated like their plain twins: bytes are moved as stored, with no
    // colour conversion.
    const bool swap = is_bgra(texture.format);
    for (std::uint32_t y = 0; y < texture.height; ++y) {
        const std::uint8_t* src = buffer.data() + y * padded;
        std::uint8_t* dst = image.pixels.data() + y * row;
        if (!swap) {
            std::memcpy(dst, src, row);
            continue;
        }
        for (std::size_t i = 0; i < row; i += 4) {
            // Bytes B, G, R, A of 10, 20, 30, 255 become 30, 20, 10, 255; green and alpha keep
            // their places.
            dst[i] = src[i + 2];
            dst[i + 1] = src[i + 1];
            dst[i + 2] = src[i];
            dst[i + 3] = src[i + 3];
        }
    }
    return image;
}

void Target::present() {
    if (!is_rgba(format_) && !is_bgra(format_)) return;
    // Cairo may still hold back drawing, so it must be flushed before the pixels are read
    // directly.
    cairo_surface_flush(surface_.get());
    const unsigned char* data = cairo_image_surface_get_data(surface_.get());
    // Cairo chooses the row length, so source rows step by its stride, while texture rows are
    // packed without padding.
    const int stride = cairo_image_surface_get_stride(surface_.get());
    const bool bgra = is_bgra(format_);
    for (std::uint32_t y = 0; y < height_; ++y) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        std::uint8_t* dst = texels_.data() + static_cast<std::size_t>(y) * width_ * 4;
        for (std::uint32_t x = 0; x < width_; ++x) {
            // Cairo's ARGB32 pixel is a 32-bit word in native byte order with alpha in the top
            // bits, so shifts find the channels whatever the byte order.
            const std::uint32_t p = src[x];
            const std::uint32_t a = p >> 24;
            // Cairo keeps colour premultiplied by alpha; textures hold it straight.
            // Opaque pixels (all of a game picture) need no division.
            const auto straight = [a](std::uint32_t c) -> std::uint8_t {
                if (a == 255) return static_cast<std::uint8_t>(c);
                // Avoids dividing by zero below; a fully transparent pixel has no colour to
                // recover.
                if (a == 0) return 0;
                // Adding a / 2 rounds to the nearest value: c = 64 at a = 128 gives (16320 + 64) /
                // 128 = 128. The limit of 255 covers a colour larger than its alpha.
                return static_cast<std::uint8_t>(
                    std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
            };
            const std::uint8_t r = straight((p >> 16) & 0xff);
            const std::uint8_t g = straight((p >> 8) & 0xff);
            const std::uint8_t b = straight(p & 0xff);
            dst[x * 4] = bgra ? b : r;
            dst[x * 4 + 1] = g;
            dst[x * 4 + 2] = bgra ? r : b;
            dst[x * 4 + 3] = static_cast<std::uint8_t>(a);
        }
    }
}

// The view borrows the target's bytes, so it must not outlive the target, and a later present()
// changes what it shows.
TextureView Target::texture() const {
    return TextureView{
        .texels = texels_,
        .row_bytes = static_cast<std::size_t>(width_) * bytes_per_pixel(format_),
        .format = format_,
        .width = width_,
        .height = height_,
    };
}

std::expected<Headless, ShotError> Headless::blocking() {
    return Headless{};
}

std::expected<Target, ShotError> Headless::target(std::uint32_t width, std::uint32_t height,
                                                  PixelFormat format) const {
    // Checked before the sizes are cast to int for Cairo. A width of 0 and a height of 720 give
    // "0x720 is outside 1x1 to 8192x8192".
    if (width == 0 || height == 0 || width > max_target_side || height > max_target_side)
        return std::unexpected(ShotError{ShotError::Kind::target,
                                         fmt::format("{}x{} is outside 1x1 to {}x{}", width, height,
                                                     max_target_side, max_target_side)});
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
    // Cairo reports failure through the surface's status, not a null pointer, and the failed
    // surface must still be destroyed, after its status has been read.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        std::string reason = cairo_status_to_string(cairo_surface_status(surface));
        cairo_surface_destroy(surface);
        return std::unexpected(ShotError{ShotError::Kind::target, std::move(reason)});
    }
    Target target;
    target.width_ = width;
    target.height_ = height;
    target.format_ = format;
    // Copies of a Target share this surface, destroyed with the last of them, but each copy has
    // its own texels.
    target.surface_ = std::shared_ptr<cairo_surface_t>(surface, cairo_surface_destroy);
    target.texels_.assign(static_cast<std::size_t>(width) * height * bytes_per_pixel(format), 0);
    return target;
}

std::expected<RgbaImage, ShotError> Headless::read_image(const Target& target) const {
    // The ui:: prefix is needed: inside the class the bare name finds this member, which takes a
    // Target.
    return ui::read_image(target.texture());
}

}  // namespace velorin::ui
