/*
 * Encodes a picture into memory with libpng and then passes the finished bytes to the file layer
 * in one call, so an encoding error never touches the path. One EncodeState links the steps: the
 * write callback appends to its vector, and the error callback fills its message. libpng errors
 * jump back into encode, which frees the libpng structs and returns false for the caller to turn
 * into a ShotError.
 */
#include "ui/shot/png.hpp"

#include <fmt/format.h>
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "store/files.hpp"

namespace velorin::ui {

namespace {

// Belongs to write_png's frame, not encode's, so the message and the vector survive the jump out
// of libpng.
struct EncodeState {
    char message[256] = {};
    std::vector<std::uint8_t>* out = nullptr;
};

// The encoder writes into memory; the file is written whole afterwards by the
// one atomic write every output goes through.
void on_png_write(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<EncodeState*>(png_get_io_ptr(png));
    // libpng calls this many times with small pieces, so each one is added at the end.
    state->out->insert(state->out->end(), data, data + length);
}

// Empty but needed: without a flush function libpng falls back to its own, which takes the I/O
// pointer for a FILE.
void on_png_flush(png_structp) {}

void on_png_error(png_structp png, png_const_charp message) {
    auto* state = static_cast<EncodeState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message ? message : "unknown error");
    // libpng requires that its error handler does not return. The message is copied first, into a
    // buffer that cuts it at 255 characters.
    std::longjmp(png_jmpbuf(png), 1);
}

// Warnings are dropped; libpng's own handler would print them to stderr.
void on_png_warning(png_structp, png_const_charp) {}

// libpng reports errors by jumping back here: nothing with a destructor may
// live in this frame.
bool encode(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
            EncodeState* state) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, state, on_png_error, on_png_warning);
    if (!png) {
        std::snprintf(state->message, sizeof state->message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(state->message, sizeof state->message, "out of memory");
        return false;
    }
    // Must come before the calls below, any of which may jump here on an error. png and info are
    // set earlier and not reassigned in between, so they still hold the right values for the
    // clean-up.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, state, on_png_write, on_png_flush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // Rows are taken as tightly packed, each starting width * 4 bytes after the last; at width
    // 1280 that is 5120.
    for (std::uint32_t y = 0; y < height; ++y) png_write_row(png, pixels + y * row);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

[[nodiscard]] std::expected<void, ShotError> write_png(const RgbaImage& image,
                                                       const std::filesystem::path& path) {
    // encode reads width * height * 4 bytes without checking, so the size must match exactly: a 2
    // x 3 image needs 24 bytes.
    if (image.width == 0 || image.height == 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        return std::unexpected(ShotError{ShotError::Kind::png, "image has no pixels"});
    std::vector<std::uint8_t> bytes;
    // Only an estimate that saves regrowing; the vector still grows when the PNG turns out larger.
    bytes.reserve(image.pixels.size() / 2 + 1024);
    EncodeState state;
    state.out = &bytes;
    // On failure the vector may hold part of a PNG, which is dropped here with the return.
    if (!encode(image.pixels.data(), image.width, image.height, &state))
        return std::unexpected(ShotError{ShotError::Kind::png, state.message});
    // "{path}.tmp" renamed over the path: a FIFO, device, socket or folder
    // there is refused without being opened, a file or link replaced.
    if (auto written = files::write(path, bytes); !written)
        return std::unexpected(ShotError{ShotError::Kind::file_write, written.error().display()});
    return {};
}

[[nodiscard]] std::expected<void, ShotError> save_png(const Headless& headless,
                                                      const Target& target,
                                                      const std::filesystem::path& path) {
    // Nothing is presented here: the caller must have called present() on the target, or the file
    // shows the texture's earlier content.
    std::expected<RgbaImage, ShotError> image = headless.read_image(target);
    if (!image) return std::unexpected(std::move(image.error()));
    return write_png(*image, path);
}

}  // namespace velorin::ui
