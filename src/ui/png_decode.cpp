/*
 * Decodes a PNG held in memory into a Cairo ARGB32 surface in two stages. First decode runs libpng
 * over a Reader, which carries the input position, the error text and the resulting pixels between
 * the callbacks and the caller. Then decode_png takes over the pixel buffer, creates the surface
 * and has store_rgba fill it. The split keeps C++ objects with destructors out of the frame that
 * libpng's error jump returns to.
 */
#include "ui/png_decode.hpp"

#include <cairo.h>
#include <fmt/format.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace velorin::ui {

namespace {

struct Reader {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    // Never passes `size`; read_bytes relies on this for its subtraction.
    std::size_t at = 0;
    char message[256] = {};
    // Filled by `decode`: straight RGBA rows, width * 4 bytes each.
    std::uint8_t* pixels = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
};

// libpng requires its error handler not to return, so this keeps the text, cut to fit the buffer,
// and jumps to the cleanup branch in decode.
void on_error(png_structp png, png_const_charp message) {
    auto* reader = static_cast<Reader*>(png_get_error_ptr(png));
    std::snprintf(reader->message, sizeof reader->message, "%s", message ? message : "error");
    std::longjmp(png_jmpbuf(png), 1);
}

void on_warning(png_structp, png_const_charp) {}

void read_bytes(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    // Compares with what is left instead of adding to `at`, which a huge count could overflow.
    // png_error does not return, so the copy runs only when the bytes are there.
    if (count > reader->size - reader->at) png_error(png, "file is truncated");
    std::memcpy(out, reader->data + reader->at, count);
    reader->at += count;
}

// libpng reports errors by jumping back here: nothing with a destructor may
// live in this frame. The pixels are malloc'd and left in the reader.
bool decode(Reader* reader) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, reader, on_error, on_warning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // Volatile because it is assigned after setjmp and read after the jump; a plain local would
    // then have an indeterminate value.
    png_bytep* volatile rows = nullptr;
    // Entered when info could not be made, or by a jump from a later libpng error. Both buffers
    // may still be null here, which free accepts.
    if (!info || setjmp(png_jmpbuf(png))) {
        std::free(rows);
        std::free(reader->pixels);
        reader->pixels = nullptr;
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, reader, read_bytes);
    // Makes png_read_info itself fail on a side above the limit.
    png_set_user_limits(png, static_cast<png_uint_32>(max_image_side),
                        static_cast<png_uint_32>(max_image_side));
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // Widened to 64 bits first, since the product of two 32-bit sides may not fit in 32.
    if (static_cast<std::int64_t>(width) * height > max_image_pixels)
        png_error(png, "too many pixels");
    // Any PNG becomes 8-bit RGBA.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Must follow the transforms above: only then does png_get_rowbytes report the converted row
    // size.
    png_read_update_info(png, info);
    // The buffer below has exactly width * 4 bytes per row, so a longer row would be written past
    // its end.
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 4)
        png_error(png, "unexpected row layout");

    reader->pixels =
        static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(width) * height * 4));
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!reader->pixels || !rows) png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = reader->pixels + static_cast<std::size_t>(y) * width * 4;
    png_read_image(png, rows);
    // Reads on to the closing chunk, so a file cut off after its pixel data is still an error.
    png_read_end(png, nullptr);
    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    reader->width = width;
    reader->height = height;
    return true;
}

}  // namespace

std::optional<LoadedImage> decode_png(std::span<const std::uint8_t> bytes, std::string& error) {
    Reader reader;
    reader.data = bytes.data();
    reader.size = bytes.size();
    if (!decode(&reader)) {
        // The message is still empty when libpng's structs could not be created without an error
        // being reported.
        error = reader.message[0] ? reader.message : "not a PNG picture";
        return std::nullopt;
    }
    // Takes over the malloc'd buffer, so each return below frees it.
    std::unique_ptr<std::uint8_t, decltype(&std::free)> pixels(reader.pixels, &std::free);

    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(reader.width), static_cast<int>(reader.height));
    // Cairo returns an error surface rather than null; that too has to be destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        error = cairo_status_to_string(cairo_surface_status(surface));
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    CanvasImage image(surface);
    const bool opaque =
        store_rgba(surface, pixels.get(), static_cast<std::size_t>(reader.width) * 4);
    return LoadedImage{.image = std::move(image),
                       .width = static_cast<int>(reader.width),
                       .height = static_cast<int>(reader.height),
                       .opaque = opaque};
}

}  // namespace velorin::ui
