// The characters shipped in assets/characters: all of them load with their
// own layouts, themes and pictures, the star comes first, and their halls
// leave the heads-up display's corner and the track dark enough to read.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "character/character.hpp"
#include "ui/art.hpp"

namespace velorin::ui {
namespace {

const std::filesystem::path characters_folder = "assets/characters";

// Pictures are committed to the repository; keep them small.
constexpr std::uintmax_t max_picture_bytes = 1'500'000;

struct Bundled : ::testing::Test {
    static void SetUpTestSuite() {
        characters_ = new std::vector<Character>(
            scan(characters_folder, [](std::string_view line) { reports_.emplace_back(line); }));
        art_ = new Art(Art::load(*characters_));
    }
    static void TearDownTestSuite() {
        delete art_;
        delete characters_;
    }
    static inline std::vector<Character>* characters_ = nullptr;
    static inline Art* art_ = nullptr;
    static inline std::vector<std::string> reports_;
};

// Mean luminance (0..1) of the picture at the given points (fractions).
double mean_luminance(const LoadedImage& picture, const std::vector<Point>& points) {
    cairo_surface_t* surface = picture.image.surface();
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    double sum = 0.0;
    for (const Point& p : points) {
        const int x = std::clamp(int(p.x * picture.width), 0, picture.width - 1);
        const int y = std::clamp(int(p.y * picture.height), 0, picture.height - 1);
        std::uint32_t px = 0;
        std::memcpy(&px, data + y * stride + x * 4, 4);
        const double r = ((px >> 16) & 0xff) / 255.0;
        const double g = ((px >> 8) & 0xff) / 255.0;
        const double b = (px & 0xff) / 255.0;
        sum += 0.2126 * r + 0.7152 * g + 0.0722 * b;
    }
    return sum / points.size();
}

// A grid of points over the rectangle [u0, u1] x [v0, v1].
std::vector<Point> grid(float u0, float v0, float u1, float v1) {
    std::vector<Point> points;
    for (int i = 0; i < 24; ++i)
        for (int j = 0; j < 24; ++j)
            points.push_back({u0 + (u1 - u0) * (i + 0.5f) / 24, v0 + (v1 - v0) * (j + 0.5f) / 24});
    return points;
}

// Points spread over the playing field of the layout.
std::vector<Point> track_points(const Layout& layout) {
    std::vector<Point> points;
    for (int i = 0; i < 24; ++i) {
        const float v = layout.top_left.y + (layout.strike_y - layout.top_left.y) * (i + 0.5f) / 24;
        const float l = layout.left_at(v);
        const float r = layout.right_at(v);
        for (int j = 0; j < 24; ++j) points.push_back({l + (r - l) * (j + 0.5f) / 24, v});
    }
    return points;
}

TEST_F(Bundled, ThreeCharactersLoadWithTheStarFirst) {
    EXPECT_TRUE(reports_.empty()) << reports_.front();
    std::vector<std::string> ids;
    std::vector<std::string> names;
    for (const Character& c : *characters_) {
        ids.push_back(c.id);
        names.push_back(c.name);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"nilo", "seren", "vesna"}));
    EXPECT_EQ(names, (std::vector<std::string>{"Nilo", "Seren", "Vesna"}));
    EXPECT_EQ(find(*characters_, "nilo"), 0u);
}

TEST_F(Bundled, EachHasItsOwnThemeAndATrackOnItsPicture) {
    const Theme defaults;
    for (const Character& c : *characters_) {
        SCOPED_TRACE(c.id);
        // its own layout file, not the defaults nor the star's
        EXPECT_TRUE(std::filesystem::is_regular_file(c.folder / layout_file_name));
        EXPECT_TRUE(c.layout.check().has_value());
        EXPECT_NE(c.theme, defaults);
        for (const Point& p : c.layout.track_quad()) {
            EXPECT_GE(p.x, 0.0f);
            EXPECT_LE(p.x, 1.0f);
            EXPECT_GE(p.y, 0.0f);
            EXPECT_LE(p.y, 1.0f);
        }
        // a floor seen in perspective: narrower far away than at the strike line
        EXPECT_GT(c.layout.fall_fraction(0.5f), 0.0f);
        EXPECT_LT(c.layout.fall_fraction(0.5f), 0.5f);
        // seen from the stalls: the edges meet at a vanishing point above the
        // track, inside the picture's width
        const float top = c.layout.top_left.y;
        const float width_top = c.layout.right_at(top) - c.layout.left_at(top);
        const float width_strike =
            c.layout.right_at(c.layout.strike_y) - c.layout.left_at(c.layout.strike_y);
        const float vp_v = top - width_top * (c.layout.strike_y - top) / (width_strike - width_top);
        const float vp_u = c.layout.left_at(vp_v);
        EXPECT_GT(vp_v, 0.0f);
        EXPECT_LT(vp_v, top);
        EXPECT_GT(vp_u, 0.2f);
        EXPECT_LT(vp_u, 0.8f);
    }
    for (std::size_t i = 0; i < characters_->size(); ++i)
        for (std::size_t j = i + 1; j < characters_->size(); ++j)
            EXPECT_NE((*characters_)[i].theme.note_fill, (*characters_)[j].theme.note_fill);
}

TEST_F(Bundled, PicturesDecodeAtTheirShapesAndStaySmall) {
    ASSERT_EQ(art_->size(), characters_->size());
    for (std::size_t i = 0; i < characters_->size(); ++i) {
        const Character& c = (*characters_)[i];
        const CharacterArt& art = art_->at(i);
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(art.background());
        ASSERT_TRUE(art.portrait());
        EXPECT_NEAR(art.background_aspect(), 16.0f / 9.0f, 1e-3f);
        EXPECT_GE(art.background()->height, 720);
        EXPECT_EQ(art.portrait()->width, art.portrait()->height);
        EXPECT_GE(art.portrait()->width, 256);
        EXPECT_LE(std::filesystem::file_size(c.hall_path()), max_picture_bytes);
        EXPECT_LE(std::filesystem::file_size(c.portrait_path()), max_picture_bytes);
    }
}

TEST_F(Bundled, HallsKeepTheHudCornerAndTheTrackDark) {
    for (std::size_t i = 0; i < characters_->size(); ++i) {
        const Character& c = (*characters_)[i];
        const CharacterArt& art = art_->at(i);
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(art.background());
        // portrait, name and health bar sit in the upper left
        EXPECT_LT(mean_luminance(*art.background(), grid(0.0f, 0.0f, 0.3f, 0.16f)), 0.08);
        EXPECT_LT(mean_luminance(*art.background(), track_points(c.layout)), 0.22);
    }
}

}  // namespace
}  // namespace velorin::ui
