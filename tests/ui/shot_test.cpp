/*
 * Checks the way a drawn picture takes to a PNG: Cairo draws on a target's surface, present()
 * hands the pixels over in the target's format, and read_image turns them into tightly packed RGBA
 * rows that are then written out. The texture tests feed hand-made bytes to read_image, so channel
 * order and format checks need no drawing. Saved files are read back with libpng directly and
 * compared byte by byte. The file tests share one scratch folder, whose contents can outlive a
 * run.
 */
#include <cairo.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "ui/shot/headless.hpp"
#include "ui/shot/png.hpp"

namespace velorin::ui {
namespace {

// Creates the folder but not the named entry, so a file left by an earlier run may still be there.
std::filesystem::path scratch(std::string_view name) {
    const auto dir = std::filesystem::path(VELORIN_BINARY_DIR) / "test-scratch" / "ui-shot";
    std::filesystem::create_directories(dir);
    return dir / name;
}

// A PNG read with libpng itself: size, colour type, row length and pixels.
struct DecodedPng {
    png_uint_32 width = 0, height = 0;
    // Zero is a real value for colour type (grey) and interlace (none), so -1 keeps an unread file
    // from passing for either.
    int colour_type = -1, bit_depth = 0, interlace = -1;
    std::size_t row_bytes = 0;
    std::vector<std::uint8_t> pixels;
};

// A file that cannot be opened gives the default result, with no pixels and a width of 0, so the
// caller's comparisons fail. No libpng transformations are requested, so row length and samples
// come back as the file stores them.
DecodedPng decode(const std::filesystem::path& path) {
    DecodedPng out;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return out;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_read_info(png, info);
    png_get_IHDR(png, info, &out.width, &out.height, &out.bit_depth, &out.colour_type,
                 &out.interlace, nullptr, nullptr);
    out.row_bytes = png_get_rowbytes(png, info);
    out.pixels.resize(out.row_bytes * out.height);
    // One pass over the rows is enough only for an image that is not interlaced.
    for (png_uint_32 y = 0; y < out.height; ++y)
        png_read_row(png, out.pixels.data() + y * out.row_bytes, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return out;
}

// A tightly packed texture whose pixel (x, y) is (x, y, x + y, 200 + c).
std::vector<std::uint8_t> numbered(std::uint32_t w, std::uint32_t h) {
    // Neighbouring pixels differ, so a shifted row or swapped channel changes the bytes. The casts
    // wrap at 256, which the sizes used here (at most 100 by 3) do not reach.
    std::vector<std::uint8_t> texels;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            texels.insert(texels.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                         static_cast<std::uint8_t>(x + y), 250});
    return texels;
}

// 64 pixels are exactly 256 bytes and stay there, while 65 need 260 and go up to 512. Likewise
// 1280 gives 5120, already 20 × 256, and 1281 gives 5124, rounded up to 5376.
TEST(PaddedRow, RoundsWidthTimesFourUpTo256) {
    const struct {
        std::uint32_t width;
        std::size_t bytes;
    } cases[] = {{1, 256}, {63, 256}, {64, 256}, {65, 512}, {100, 512}, {1280, 5120}, {1281, 5376}};
    for (const auto& c : cases) EXPECT_EQ(padded_row_bytes(c.width), c.bytes) << c.width;
}

TEST(ReadImage, StripsPaddingAndKeepsRgbaOrder) {
    for (const std::uint32_t width : {1u, 63u, 64u, 65u, 100u}) {
        const std::vector<std::uint8_t> texels = numbered(width, 3);
        const auto image =
            read_image(TextureView{texels, width * 4u, PixelFormat::rgba8_unorm, width, 3});
        ASSERT_TRUE(image) << image.error().display();
        EXPECT_EQ(image->width, width);
        EXPECT_EQ(image->height, 3u);
        EXPECT_EQ(image->pixels, texels) << width;
    }
}

TEST(ReadImage, SwapsRedAndBlueOfBgraFormats) {
    const std::vector<std::uint8_t> bgra = {10, 20, 30, 40, 50, 60, 70, 80};
    // Both variants must give the same bytes: only the first and third channel trade places, and
    // no sRGB conversion is applied to the values.
    for (const PixelFormat format : {PixelFormat::bgra8_unorm, PixelFormat::bgra8_unorm_srgb}) {
        const auto image = read_image(TextureView{bgra, 8, format, 2, 1});
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixels, (std::vector<std::uint8_t>{30, 20, 10, 40, 70, 60, 50, 80}));
    }
    const auto srgb = read_image(TextureView{bgra, 8, PixelFormat::rgba8_unorm_srgb, 2, 1});
    EXPECT_EQ(srgb->pixels, bgra);
}

TEST(ReadImage, RefusesFormatsThatAreNot8BitRgbaOrBgra) {
    // Two rows 16 bytes apart fit well within 64 bytes, so the format is the only reason left for
    // a refusal.
    const std::vector<std::uint8_t> texels(64);
    const struct {
        PixelFormat format;
        const char* message;
    } cases[] = {
        {PixelFormat::rgba16_float,
         "unsupported texture format Rgba16Float; use an 8-bit Rgba8 or Bgra8 format"},
        {PixelFormat::depth32_float,
         "unsupported texture format Depth32Float; use an 8-bit Rgba8 or Bgra8 format"},
    };
    for (const auto& c : cases) {
        const auto image = read_image(TextureView{texels, 16, c.format, 2, 2});
        ASSERT_FALSE(image);
        EXPECT_EQ(image.error().display(), c.message);
    }
}

TEST(Target, PresentsCairoPixelsInItsFormatWithStraightAlpha) {
    const Headless headless = Headless::blocking().value();
    for (const PixelFormat format : {PixelFormat::rgba8_unorm, PixelFormat::bgra8_unorm}) {
        Target target = headless.target(3, 2, format).value();
        cairo_t* cr = cairo_create(target.surface());
        cairo_set_source_rgba(cr, 1.0, 0.0, 0.0, 1.0);
        cairo_rectangle(cr, 0, 0, 1, 1);
        cairo_fill(cr);
        // SOURCE stores colour and alpha as given instead of blending. Cairo keeps colour
        // premultiplied, so this blue is held as about 128 with alpha 128 and must be divided back
        // to 255.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, 0.0, 0.0, 1.0, 0.5);  // half-transparent blue
        cairo_rectangle(cr, 1, 0, 1, 1);
        cairo_fill(cr);
        cairo_destroy(cr);
        target.present();
        const auto image = headless.read_image(target);
        ASSERT_TRUE(image);
        // The third pixel was never painted: its alpha of 0 must give plain zeros. The expected
        // bytes are RGBA for both target formats.
        const std::vector<std::uint8_t> first_row = {255, 0, 0, 255, 0, 0, 255, 128, 0, 0, 0, 0};
        EXPECT_EQ(std::vector<std::uint8_t>(image->pixels.begin(), image->pixels.begin() + 12),
                  first_row)
            << format_name(format);
    }
}

TEST(Target, RefusesSizesBeyondTheTextureLimit) {
    const Headless headless = Headless::blocking().value();
    EXPECT_EQ(headless.target(30000, 30000, PixelFormat::rgba8_unorm).error().display(),
              "failed to create render target: 30000x30000 is outside 1x1 to 8192x8192");
    EXPECT_FALSE(headless.target(0, 10, PixelFormat::rgba8_unorm));
    // The limit itself is allowed, and a height of 1 keeps this target small.
    EXPECT_TRUE(headless.target(8192, 1, PixelFormat::rgba8_unorm));
}

TEST(SavePng, WritesRgbaRowsOfExactlyWidthTimesFourBytes) {
    const Headless headless = Headless::blocking().value();
    // A row of 100 pixels is 400 bytes but 512 when padded, so padding left in the file would
    // shift every row after the first.
    Target target = headless.target(100, 7, PixelFormat::rgba8_unorm).value();
    cairo_t* cr = cairo_create(target.surface());
    cairo_set_source_rgb(cr, 0.2, 0.4, 0.6);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 99, 6, 1, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    target.present();

    const auto path = scratch("padded.png");
    std::ofstream(path) << "an older file, replaced";
    ASSERT_TRUE(save_png(headless, target, path));
    const DecodedPng png = decode(path);
    EXPECT_EQ(png.width, 100u);
    EXPECT_EQ(png.height, 7u);
    EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_RGBA);
    EXPECT_EQ(png.bit_depth, 8);
    EXPECT_EQ(png.interlace, PNG_INTERLACE_NONE);
    EXPECT_EQ(png.row_bytes, 400u);
    ASSERT_EQ(png.pixels.size(), 2800u);
    // The opaque fill 0.2, 0.4, 0.6 times 255 gives 51, 102, 153.
    EXPECT_EQ(png.pixels[0], 51);
    EXPECT_EQ(png.pixels[1], 102);
    EXPECT_EQ(png.pixels[2], 153);
    // Byte 2796 is the red of pixel (99, 6): (6 × 100 + 99) × 4.
    EXPECT_EQ(png.pixels[2799 - 3], 255);  // the last pixel, white
    EXPECT_EQ(png.pixels[399 - 3], 51);    // the end of the first row: no padding read
}

TEST(WritePng, RoundTripsEveryByte) {
    RgbaImage image{.width = 65, .height = 3, .pixels = numbered(65, 3)};
    // Byte 7 is the alpha of the second pixel, whose colour (1, 0, 1) must survive.
    image.pixels[7] = 0;  // one transparent pixel keeps its colour
    const auto path = scratch("round-trip.png");
    ASSERT_TRUE(write_png(image, path));
    EXPECT_EQ(decode(path).pixels, image.pixels);
}

// A screenshot follows the rule of every output: written to "{path}.tmp" and
// renamed over a file or a link; a FIFO (which would hang the writer), a
// device, a socket or a folder at the final name is refused with one line
// naming it, and never opened.
TEST(WritePng, RefusesWhatIsNoFileAndReplacesFilesAndLinks) {
    const RgbaImage image{.width = 1, .height = 1, .pixels = {1, 2, 3, 4}};
    const auto dir = scratch("outputs");
    // A pipe left by an interrupted run would make mkfifo fail.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "folder.png");
    ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
    struct Case {
        std::filesystem::path path;
        std::string error;
    };
    std::vector<Case> cases = {
        {dir / "pipe.png", "a FIFO, not a regular file"},
        {dir / "folder.png", "Is a directory"},
    };
    // Not every system has this device. Opening it would succeed and only the writes would fail,
    // so the expected message shows that the kind of file was checked.
    if (std::filesystem::exists("/dev/full"))
        cases.push_back({"/dev/full", "a device, not a regular file"});
    for (const Case& c : cases) {
        const auto written = write_png(image, c.path);
        ASSERT_FALSE(written) << c.path;
        EXPECT_EQ(written.error().kind, ShotError::Kind::file_write);
        EXPECT_EQ(written.error().display(), "cannot write " + c.path.string() + ": " + c.error);
    }
    EXPECT_EQ(std::filesystem::status(dir / "pipe.png").type(), std::filesystem::file_type::fifo);
    EXPECT_FALSE(std::filesystem::exists(dir / "pipe.png.tmp"));

    std::ofstream(dir / "target.png") << "old";
    std::filesystem::create_symlink(dir / "target.png", dir / "link.png");
    ASSERT_TRUE(write_png(image, dir / "link.png"));
    // Decoding alone would also succeed through a link that had been followed; this check tells
    // replacing from following.
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "link.png"));
    EXPECT_EQ(decode(dir / "link.png").pixels, image.pixels);
    ASSERT_TRUE(write_png(image, dir / "target.png"));
    EXPECT_EQ(decode(dir / "target.png").pixels, image.pixels);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace velorin::ui
