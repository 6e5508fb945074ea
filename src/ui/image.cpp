/*
 * Turns picture bytes into Cairo surfaces and resamples them for drawing. load_image reads a file
 * and hands it to decode_image, which recognises the kind, checks the claimed size and passes the
 * bytes to the PNG decoder or to SDL2_image. The SDL path converts to RGBA and lets store_rgba
 * premultiply the pixels into a new surface. A CanvasImage then owns that surface, and its copies
 * share the same pixels.
 */
#include "ui/image.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <cairo.h>
#include <fmt/format.h>

#include <cstdio>
#include <vector>

#include "io/read_file.hpp"
#include "ui/picture_header.hpp"
#include "ui/png_decode.hpp"

namespace velorin::ui {

CanvasImage::CanvasImage(cairo_surface_t* surface) : surface_(surface, cairo_surface_destroy) {}

int CanvasImage::width() const {
    return surface_ ? cairo_image_surface_get_width(surface_.get()) : 0;
}

int CanvasImage::height() const {
    return surface_ ? cairo_image_surface_get_height(surface_.get()) : 0;
}

// Only upper bounds are tested, so zero passes and callers check for it themselves. The sides are
// compared first, which keeps the 64-bit product small: 8000 x 5000 is just allowed, 8000 x 5001
// is not.
bool image_within_limits(std::int64_t w, std::int64_t h) {
    return w <= max_image_side && h <= max_image_side && w * h <= max_image_pixels;
}

std::string image_too_large(std::int64_t w, std::int64_t h) {
    return fmt::format("picture of {}x{} pixels is larger than the limit of {}x{} and {} pixels", w,
                       h, max_image_side, max_image_side, max_image_pixels);
}

bool store_rgba(cairo_surface_t* surface, const std::uint8_t* rgba, std::size_t row_bytes) {
    // Cairo must finish pending drawing before its pixels are touched directly, and be told
    // afterwards that they changed.
    cairo_surface_flush(surface);
    unsigned char* out = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    // The AND of all alpha bytes stays 0xff only if no pixel has a lower one.
    std::uint32_t all_alpha = 0xff;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = rgba + static_cast<std::size_t>(y) * row_bytes;
        auto* dst = reinterpret_cast<std::uint32_t*>(out + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < width; ++x, src += 4) {
            const std::uint32_t a = src[3];
            all_alpha &= a;
            // Adding 127 rounds to the nearest value: c = 200 with a = 128 gives 25727 / 255 =
            // 100. With a = 255 the colour is unchanged, and the result never exceeds a, as
            // premultiplied pixels require.
            const auto premultiply = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            // Cairo's ARGB32 is a 32-bit number in the machine's own byte order, so it is put
            // together by shifts and not byte by byte.
            dst[x] = (a << 24) | (premultiply(src[0]) << 16) | (premultiply(src[1]) << 8) |
                     premultiply(src[2]);
        }
    }
    cairo_surface_mark_dirty(surface);
    return all_alpha == 0xff;
}

namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SdlSurface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

std::optional<LoadedImage> decode_with_sdl(std::span<const std::uint8_t> bytes, const char* type,
                                           std::string& error) {
    // SDL takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        error = "file is too large";
        return std::nullopt;
    }
    // SDL reads from the caller's memory without copying it, so the bytes must stay valid until
    // decoding ends.
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!source) {
        error = SDL_GetError();
        return std::nullopt;
    }
    // The 1 makes SDL_image close the source, on failure too.
    SdlSurface decoded(IMG_LoadTyped_RW(source, 1, type));
    if (!decoded) {
        error = IMG_GetError();
        return std::nullopt;
    }
    if (decoded->w <= 0 || decoded->h <= 0) {
        error = "picture has no pixels";
        return std::nullopt;
    }
    // Checked again on the real size, because decode_image goes on when the header yields no size.
    if (!image_within_limits(decoded->w, decoded->h)) {
        error = image_too_large(decoded->w, decoded->h);
        return std::nullopt;
    }
    // RGBA32 is the bytes R, G, B, A in memory whatever the machine's order.
    SdlSurface rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        error = SDL_GetError();
        return std::nullopt;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, rgba->w, rgba->h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        error = cairo_status_to_string(cairo_surface_status(surface));
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    // From here the image owns the surface; the raw pointer stays usable while the image lives.
    CanvasImage image(surface);
    // Some SDL surfaces have valid pixels only while locked.
    if (SDL_MUSTLOCK(rgba.get())) SDL_LockSurface(rgba.get());
    const bool opaque = store_rgba(surface, static_cast<const std::uint8_t*>(rgba->pixels),
                                   static_cast<std::size_t>(rgba->pitch));
    if (SDL_MUSTLOCK(rgba.get())) SDL_UnlockSurface(rgba.get());
    return LoadedImage{
        .image = std::move(image), .width = rgba->w, .height = rgba->h, .opaque = opaque};
}

}  // namespace

CanvasImage scaled_copy(const CanvasImage& image, int width, int height, bool opaque) {
    if (!image || width <= 0 || height <= 0 || !image_within_limits(width, height)) return {};
    // An opaque surface lets Cairo copy the picture instead of blending it.
    cairo_surface_t* surface = cairo_image_surface_create(
        opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return {};
    }
    cairo_t* cr = cairo_create(surface);
    // Drawing is now in source pixels: a picture 1000 wide copied to 500 gets a factor of 0.5. The
    // early return for an empty image keeps the divisors from being zero.
    cairo_scale(cr, static_cast<double>(width) / image.width(),
                static_cast<double>(height) / image.height());
    cairo_set_source_surface(cr, image.surface(), 0, 0);
    // Filter and extend belong to the current source pattern, so they are set after the source.
    // PAD repeats the border pixels; without it, filtering would mix transparency into the edges.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    // SOURCE writes the picture's alpha as it is instead of blending with the new surface.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return CanvasImage(surface);
}

std::optional<LoadedImage> decode_image(std::span<const std::uint8_t> bytes, std::string& error) {
    const PictureKind kind = picture_kind(bytes);
    if (kind == PictureKind::unknown) {
        error = "not a PNG, JPEG or BMP picture";
        return std::nullopt;
    }
    // Refusing here avoids allocating pixels for a huge claimed size. A header without a readable
    // size is left to the decoder.
    if (const std::optional<HeaderSize> size = header_size(bytes, kind)) {
        if (!image_within_limits(size->width, size->height)) {
            error = image_too_large(size->width, size->height);
            return std::nullopt;
        }
    }
    if (kind == PictureKind::png) return decode_png(bytes, error);
    return decode_with_sdl(bytes, kind == PictureKind::jpeg ? "JPG" : "BMP", error);
}

std::optional<LoadedImage> load_image(const std::filesystem::path& path) {
    const auto bytes = io::read_file<std::vector<std::uint8_t>>(path, max_image_file_bytes);
    if (!bytes) return std::nullopt;
    std::string error;
    std::optional<LoadedImage> image = decode_image(*bytes, error);
    if (!image) fmt::print(stderr, "Failed to load {}: {}\n", path.string(), error);
    return image;
}

}  // namespace velorin::ui
