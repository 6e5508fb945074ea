#include "ui/shot/png.hpp"

#include <fmt/format.h>
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace velorin::ui {

namespace {

// The writer's buffer between the encoder and the file.
constexpr std::size_t write_buffer_bytes = 8192;

struct EncodeState {
    char message[256] = {};
};

void on_png_error(png_structp png, png_const_charp message) {
    auto* state = static_cast<EncodeState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message ? message : "unknown error");
    std::longjmp(png_jmpbuf(png), 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// libpng reports errors by jumping back here: nothing with a destructor may
// live in this frame.
bool encode(std::FILE* file, const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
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
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (std::uint32_t y = 0; y < height; ++y) png_write_row(png, pixels + y * row);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

[[nodiscard]] std::expected<void, ShotError> write_png(const RgbaImage& image,
                                                       const std::filesystem::path& path) {
    if (image.width == 0 || image.height == 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        return std::unexpected(ShotError{ShotError::Kind::png, "image has no pixels"});
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return std::unexpected(
            ShotError{ShotError::Kind::file_write,
                      fmt::format("{}: {}", path.string(), std::strerror(errno))});
    std::setvbuf(file, nullptr, _IOFBF, write_buffer_bytes);
    EncodeState state;
    const bool encoded = encode(file, image.pixels.data(), image.width, image.height, &state);
    // The last buffered bytes reach the file here; their failure is the
    // encoder's too.
    errno = 0;
    bool written = std::fflush(file) == 0;
    int write_error = errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        write_error = errno;
    }
    if (!encoded) return std::unexpected(ShotError{ShotError::Kind::png, state.message});
    if (!written)
        return std::unexpected(ShotError{ShotError::Kind::png, std::strerror(write_error)});
    return {};
}

[[nodiscard]] std::expected<void, ShotError> save_png(const Headless& headless,
                                                      const Target& target,
                                                      const std::filesystem::path& path) {
    std::expected<RgbaImage, ShotError> image = headless.read_image(target);
    if (!image) return std::unexpected(std::move(image.error()));
    return write_png(*image, path);
}

}  // namespace velorin::ui
