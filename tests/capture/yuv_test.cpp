// The fast colour conversion against a plain floating-point reference of the
// BT.601 limited-range matrix.
#include "capture/yuv.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace velorin::capture {
namespace {

// Kept as unrounded doubles so that the tests can measure how far the converted bytes lie from the
// exact values.
struct Yuv {
    double y, u, v;
};

// Takes channels from 0 to 255; the weights are meant for 0 to 1, hence the division. The luma
// weights add up to 219, so white gives 16 + 219 = 235. Each row of chroma weights adds up to
// zero, so greys give 128.
Yuv reference(double r, double g, double b) {
    return {16.0 + (65.481 * r + 128.553 * g + 24.966 * b) / 255.0,
            128.0 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255.0,
            128.0 + (112.0 * r - 93.786 * g - 18.214 * b) / 255.0};
}

// Sizes that use only the plain loop, the vector loops with a plain tail,
// and the vector loops alone.
constexpr std::pair<std::uint32_t, std::uint32_t> sizes[] = {{2, 2}, {6, 4}, {66, 38}, {64, 16}};

TEST(YuvTest, MatchesTheReferenceOnRandomPictures) {
    // The fixed seed produces the same pictures on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (auto [width, height] : sizes) {
        std::vector<std::uint8_t> rgba(width * height * 4);
        for (auto& byte : rgba) byte = static_cast<std::uint8_t>(random());
        Yuv420 out;
        rgba_to_yuv420(rgba, width, height, out);
        ASSERT_EQ(out.y.size(), width * height);
        ASSERT_EQ(out.u.size(), width * height / 4);
        for (std::uint32_t row = 0; row < height; ++row) {
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint8_t* p = &rgba[(row * width + x) * 4];
                const double y = reference(p[0], p[1], p[2]).y;
                // Perfect rounding is off by at most 0.5; the extra 0.01 is all that is left for
                // inexact arithmetic in the conversion.
                EXPECT_LE(std::abs(out.y[row * width + x] - y), 0.51) << x << "," << row;
            }
        }
        for (std::uint32_t row = 0; row < height / 2; ++row) {
            for (std::uint32_t x = 0; x < width / 2; ++x) {
                double r = 0, g = 0, b = 0;
                // Chroma is checked against the average of a 2x2 block, taken before the matrix
                // and without rounding. In a picture 6 wide, row 1, x 2 with dx 1 and dy 0 reads
                // from byte ((2 + 0) * 6 + 4 + 1) * 4 = 68.
                for (auto [dx, dy] : {std::pair{0u, 0u}, {1u, 0u}, {0u, 1u}, {1u, 1u}}) {
                    const std::uint8_t* p = &rgba[((2 * row + dy) * width + 2 * x + dx) * 4];
                    r += p[0] / 4.0;
                    g += p[1] / 4.0;
                    b += p[2] / 4.0;
                }
                const Yuv expected = reference(r, g, b);
                const std::size_t at = row * (width / 2) + x;
                EXPECT_LE(std::abs(out.u[at] - expected.u), 0.51) << x << "," << row;
                EXPECT_LE(std::abs(out.v[at] - expected.v), 0.51) << x << "," << row;
            }
        }
    }
}

TEST(YuvTest, FastAndPlainLoopsAgreeExactly) {
    std::mt19937 random(11);
    for (auto [width, height] : sizes) {
        for (int round = 0; round < 20; ++round) {
            std::vector<std::uint8_t> rgba(width * height * 4);
            // Extremes as well as random values: the lanes must not overflow.
            for (auto& byte : rgba) {
                // A quarter of the bytes are forced to 0 and another quarter to 255, so that sums
                // often reach the ends of their range.
                const unsigned pick = random() % 4;
                byte = pick == 0 ? 0 : pick == 1 ? 255 : static_cast<std::uint8_t>(random());
            }
            // Compared for equality, not within a margin: two loops that round a near-half value
            // differently could both pass the reference test.
            Yuv420 fast, plain;
            rgba_to_yuv420(rgba, width, height, fast);
            rgba_to_yuv420_plain(rgba, width, height, plain);
            ASSERT_EQ(fast.y, plain.y) << width << "x" << height;
            ASSERT_EQ(fast.u, plain.u) << width << "x" << height;
            ASSERT_EQ(fast.v, plain.v) << width << "x" << height;
        }
    }
}

// Known values of the matrix: the extremes of each plane, and alpha ignored.
TEST(YuvTest, PrimaryColours) {
    struct Case {
        const char* name;
        std::uint8_t r, g, b, a;
        int y, u, v;
    };
    // The values are the matrix results rounded. Red, for example, gives y = 16 + 65.481, stored
    // as 81, and u = 128 - 37.797, stored as 90.
    const Case cases[] = {
        {"black", 0, 0, 0, 255, 16, 128, 128},
        {"white", 255, 255, 255, 255, 235, 128, 128},
        {"red", 255, 0, 0, 255, 81, 90, 240},
        {"green", 0, 255, 0, 255, 145, 54, 34},
        {"blue", 0, 0, 255, 255, 41, 240, 110},
        {"white, transparent", 255, 255, 255, 0, 235, 128, 128},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> rgba;
        // Four equal pixels make the smallest picture with a chroma sample, and their average is
        // the colour itself. So u and v hold one value each, while y holds four.
        for (int i = 0; i < 4; ++i) rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
        Yuv420 out;
        rgba_to_yuv420(rgba, 2, 2, out);
        EXPECT_EQ(out.y[0], c.y) << c.name;
        EXPECT_EQ(out.y[3], c.y) << c.name;
        EXPECT_EQ(out.u[0], c.u) << c.name;
        EXPECT_EQ(out.v[0], c.v) << c.name;
    }
}

}  // namespace
}  // namespace velorin::capture
