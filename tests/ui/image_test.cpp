/*
 * Checks decoding of picture files and the keeping of decoded pictures per character. The
 * LoadImage tests take a file from the fixtures, or write one to a scratch folder, and pass its
 * path to a helper that returns both the decoded image and the text printed to standard error.
 * That pair tells two kinds of failure apart: a path that cannot be read as a file stays silent,
 * while content that cannot be decoded is reported in one line. The ArtLoad tests go through
 * scanned characters instead, and check when pictures are decoded, how many stay decoded and what
 * stands in for absent ones.
 */
#include "ui/image.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "character/character.hpp"
#include "ui/art.hpp"
#include "ui/frame.hpp"

namespace velorin::ui {
namespace {

// Relative, so the tests find their pictures only when run from the directory that holds tests/.
const std::filesystem::path fixtures = std::filesystem::path("tests/fixtures/characters");

// The folder outlives the run and is shared by the tests here, so each file needs a name of its
// own; writing to a name again replaces the old content.
std::filesystem::path scratch(std::string_view name) {
    const auto dir = std::filesystem::path(VELORIN_BINARY_DIR) / "test-scratch" / "ui-image";
    std::filesystem::create_directories(dir);
    return dir / name;
}

// Binary mode keeps the bytes exact where text mode would translate line ends. A file that cannot
// be opened gives an empty string, not an error.
std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// load_image's result and what it printed to standard error.
std::pair<std::optional<LoadedImage>, std::string> load_reporting(
    const std::filesystem::path& path) {
    ::testing::internal::CaptureStderr();
    std::optional<LoadedImage> image = load_image(path);
    // GoogleTest allows one capture of standard error at a time, so it has to be ended here before
    // the next call can start another.
    return {std::move(image), ::testing::internal::GetCapturedStderr()};
}

TEST(LoadImage, DecodesAPngWithItsSize) {
    const auto [image, printed] = load_reporting(fixtures / "nilo" / "hall.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 96);
    EXPECT_EQ(image->height, 36);
    EXPECT_EQ(image->image.width(), 96);
    EXPECT_EQ(printed, "");
}

TEST(LoadImage, UnreadableFilesGiveNothingSilently) {
    // A path that does not exist and one that names a directory.
    for (const auto& path : {fixtures / "missing.png", fixtures / "nilo"}) {
        const auto [image, printed] = load_reporting(path);
        EXPECT_FALSE(image) << path;
        EXPECT_EQ(printed, "") << path;
    }
}

TEST(LoadImage, UndecodablePicturesAreReportedWithTheirPath) {
    const std::string png = file_bytes(fixtures / "nilo" / "hall.png");
    // The size in the header, bytes 16 to 23, big-endian.
    std::string huge = png;
    const char size_30000[] = {0, 0, 0x75, 0x30, 0, 0, 0x75, 0x30};
    // 0x7530 is 30000, once for the width and once for the height. The count of 8 is passed
    // because the bytes begin with zero and would otherwise read as an empty C string. The chunk's
    // checksum is not recomputed, yet the size is still the reason expected below.
    huge.replace(16, 8, size_30000, 8);
    const struct {
        const char* name;
        std::string bytes;
        std::string reason;  // empty: only the prefix is checked
    } cases[] = {
        {"empty.png", "", ""},
        {"text.png", "not a picture at all", "not a PNG, JPEG or BMP picture"},
        {"vector.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>",
         "not a PNG, JPEG or BMP picture"},
        {"damaged-signature.png", "\x89PNG\n\r\x1a\n" + png.substr(8), ""},
        {"truncated.png", png.substr(0, png.size() / 2), ""},
        {"huge.png", huge,
         "picture of 30000x30000 pixels is larger than the limit of 16384x16384 and 40000000 "
         "pixels"},
    };
    const char huge_bmp[] = "BM\0\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x30\x75\0\0\xd0\x8a\xff\xff";
    const char huge_jpeg[] = "\xff\xd8\xff\xe0\0\x04\0\0\xff\xc0\0\x11\x08\x75\x30\x75\x30\x03";
    // 30000 is over the side limit of 16384, and 30000 x 30000 = 900000000 is over the pixel limit
    // too.
    const std::string limit =
        "picture of 30000x30000 pixels is larger than the limit of 16384x16384 and 40000000 pixels";
    // These hold a few header bytes and no picture data, so the size has to be refused from the
    // header alone. The explicit length, sizeof less the terminator, keeps the zero bytes inside
    // the strings.
    const struct {
        const char* name;
        std::string bytes;
        std::string reason;
    } headers[] = {
        {"huge.bmp", std::string(huge_bmp, sizeof huge_bmp - 1), limit},
        {"huge.jpg", std::string(huge_jpeg, sizeof huge_jpeg - 1), limit},
        {"broken.jpg", "\xff\xd8\xff\xe0 not really", ""},
    };
    for (const auto& c : headers) {
        const auto path = scratch(c.name);
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before the load below opens it.
        std::ofstream(path, std::ios::binary) << c.bytes;
        const auto [image, printed] = load_reporting(path);
        EXPECT_FALSE(image) << c.name;
        const std::string prefix = "Failed to load " + path.string() + ": ";
        EXPECT_TRUE(printed.starts_with(prefix)) << c.name << ": " << printed;
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << c.name << ": " << printed;
        if (!c.reason.empty()) {
            EXPECT_EQ(printed, prefix + c.reason + "\n") << c.name;
        }
    }
    for (const auto& c : cases) {
        const auto path = scratch(c.name);
        std::ofstream(path, std::ios::binary) << c.bytes;
        const auto [image, printed] = load_reporting(path);
        EXPECT_FALSE(image) << c.name;
        const std::string prefix = "Failed to load " + path.string() + ": ";
        EXPECT_TRUE(printed.starts_with(prefix)) << c.name << ": " << printed;
        EXPECT_TRUE(printed.ends_with("\n")) << c.name;
        // Together with the check that the text ends in a newline, a count of one means a single
        // complete line, with nothing printed after it.
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << c.name;
        if (!c.reason.empty()) {
            EXPECT_EQ(printed, prefix + c.reason + "\n") << c.name;
        }
    }
}

TEST(LoadImage, DecodesABmpThroughTheImageLibrary) {
    // Two pixels, blue then red, in a bottom-up 24-bit BMP with 4-byte rows.
    std::string bmp = "BM";
    // Lowest byte first, as BMP stores its numbers, whatever the byte order of the machine.
    const auto le32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    const auto le16 = [&](std::uint16_t v) {
        bmp.push_back(static_cast<char>(v & 0xff));
        bmp.push_back(static_cast<char>(v >> 8));
    };
    // 62 bytes in all: a 14-byte file header, a 40-byte info header and 8 bytes of pixels, which
    // therefore start at 54. Then come the width 2, the height 1, one plane and 24 bits per pixel.
    le32(62), le32(0), le32(54), le32(40), le32(2), le32(1), le16(1), le16(24);
    le32(0), le32(8), le32(2835), le32(2835), le32(0), le32(0);
    // Two pixels take 6 bytes, padded to 8 to make the row a multiple of four. The length is given
    // because the literal contains zeros.
    bmp += std::string("\xff\0\0\0\0\xff\0\0", 8);  // B, G, R per pixel, then padding
    const auto path = scratch("two.bmp");
    std::ofstream(path, std::ios::binary) << bmp;
    const auto [image, printed] = load_reporting(path);
    ASSERT_TRUE(image) << printed;
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 1);
    EXPECT_TRUE(image->opaque);
    // Cairo keeps such a pixel as one native 32-bit word, alpha in the top byte, then red, green
    // and blue. With a single row the stride does not matter.
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(
        cairo_image_surface_get_data(image->image.surface()));
    EXPECT_EQ(pixels[0], 0xff0000ffu);  // blue
    EXPECT_EQ(pixels[1], 0xffff0000u);  // red
}

TEST(LoadImage, DecodesAJpegThroughTheImageLibrary) {
    SDL_Surface* red = SDL_CreateRGBSurfaceWithFormat(0, 8, 4, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(red, nullptr);
    SDL_FillRect(red, nullptr, SDL_MapRGBA(red->format, 220, 30, 30, 255));
    const auto path = scratch("red.jpg");
    const int saved = IMG_SaveJPG(red, path.c_str(), 95);
    SDL_FreeSurface(red);
    // SDL_image can be built without JPEG writing, so a failed save skips the test. The surface is
    // freed before this line so that neither path leaks it.
    if (saved != 0) GTEST_SKIP() << "no JPEG encoder: " << IMG_GetError();
    const auto [image, printed] = load_reporting(path);
    ASSERT_TRUE(image) << printed;
    EXPECT_EQ(image->width, 8);
    EXPECT_EQ(image->height, 4);
    const std::uint32_t p = *reinterpret_cast<const std::uint32_t*>(
        cairo_image_surface_get_data(image->image.surface()));
    // JPEG is lossy, so the colour is only near the one filled in: red may come back as 212 to
    // 228.
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xff), 220, 8);
    EXPECT_NEAR(static_cast<int>(p & 0xff), 30, 8);
}

TEST(ArtLoad, LoadsPicturesPerCharacterAndFallsBackToSixteenByNine) {
    std::vector<Character> characters = scan(fixtures);
    ASSERT_EQ(characters.size(), 2u);
    // A third character whose folder does not exist, to exercise the fallbacks at index 2.
    Character missing = Character::placeholder();
    missing.folder = fixtures / "no-such-character";
    characters.push_back(missing);

    const Art art = Art::load(characters);
    ASSERT_EQ(art.size(), 3u);
    // Must come before the first call to portrait(), which is what makes a picture be decoded.
    EXPECT_EQ(art.decoded(), 0u);  // nothing before it is drawn
    EXPECT_TRUE(art.at(0).portrait());
    EXPECT_FLOAT_EQ(art.at(0).background_aspect(), 96.0f / 36.0f);
    EXPECT_FALSE(art.at(2).background());
    EXPECT_FLOAT_EQ(art.at(2).background_aspect(), default_aspect);
    EXPECT_EQ(&art.at(7), &art.at(2));  // clamped to the last
    // Even with no characters loaded, at(0) gives an entry that can be asked for its background.
    EXPECT_FALSE(Art{}.at(0).background());
}

TEST(ArtLoad, OnlyTheCharactersUsedLastKeepTheirPictures) {
    const std::vector<Character> two = scan(fixtures);
    ASSERT_FALSE(two.empty());
    // Copies of one character are enough, since each index counts as a separate entry. Three times
    // the limit makes sure that earlier pictures have to be dropped.
    std::vector<Character> many(Art::kept * 3, two.front());
    const Art art = Art::load(many);
    for (std::size_t i = 0; i < many.size(); ++i) ASSERT_TRUE(art.at(i).portrait()) << i;
    EXPECT_EQ(art.decoded(), Art::kept);
    // The ones used last are still decoded; the first ones are decoded again.
    const LoadedImage* last = art.at(many.size() - 1).portrait();
    // The same pointer shows that the picture was kept, not decoded anew. Index 0 was dropped long
    // before, so asking for it next decodes it again while the count stays at the limit.
    EXPECT_EQ(art.at(many.size() - 1).portrait(), last);
    EXPECT_TRUE(art.at(0).portrait());
    EXPECT_EQ(art.decoded(), Art::kept);
}

}  // namespace
}  // namespace velorin::ui
