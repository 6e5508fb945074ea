/*
 * Checks how a picture of a given aspect is laid over a window: enlarged until it covers the
 * window, centred, and cropped on one axis. It also checks the separate scale against the
 * reference screen, and the mapping of layout fractions to window positions.
 */
#include "ui/frame.hpp"

#include <gtest/gtest.h>

#include "character/layout.hpp"

namespace velorin::ui {
namespace {

TEST(FrameScale, IsTheSmallerRatioToTheReferenceScreen) {
    // The reference is 1280x720. For 640x720 the ratios are 0.5 and 1, and the smaller one wins.
    const struct {
        std::uint32_t w, h;
        float scale;
    } cases[] = {
        {1280, 720, 1.0f}, {2560, 1440, 2.0f}, {1280, 1440, 1.0f}, {640, 720, 0.5f}, {0, 720, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Frame::fit(c.w, c.h, default_aspect).scale, c.scale) << c.w << "x" << c.h;
}

TEST(FrameFit, CoversTheWindowCroppingOneAxis) {
    // In the square window the picture must be 1000 high, so it is 1000 * 16 / 9 = 1777.78 wide;
    // the 777.78 left over is split between both sides, giving x = -388.89. The wide window crops
    // the other axis: 1920 wide means 1080 high, so y = (800 - 1080) / 2 = -140.
    const struct {
        const char* name;
        std::uint32_t w, h;
        float aspect;
        float x, y, stage_w, stage_h;
    } cases[] = {
        {"square window, 16:9 picture", 1000, 1000, default_aspect, -388.8889f, 0, 1777.7778f,
         1000},
        {"wide window, 16:9 picture", 1920, 800, default_aspect, 0, -140, 1920, 1080},
        {"exact fit", 1280, 720, default_aspect, 0, 0, 1280, 720},
        {"4:3 picture in 16:9 window", 1600, 900, 4.0f / 3.0f, 0, -150, 1600, 1200},
        {"tall window", 720, 1280, default_aspect, -777.7778f, 0, 2275.5556f, 1280},
    };
    for (const auto& c : cases) {
        const Frame frame = Frame::fit(c.w, c.h, c.aspect);
        EXPECT_NEAR(frame.x, c.x, 1e-3f) << c.name;
        EXPECT_NEAR(frame.y, c.y, 1e-3f) << c.name;
        EXPECT_NEAR(frame.w, c.stage_w, 1e-3f) << c.name;
        EXPECT_NEAR(frame.h, c.stage_h, 1e-3f) << c.name;
        // width and height stay the window's size, while w and h are the stage's, which may be
        // larger.
        EXPECT_EQ(frame.width, static_cast<float>(c.w)) << c.name;
        EXPECT_EQ(frame.height, static_cast<float>(c.h)) << c.name;
        // Cover: the stage reaches every window edge.
        EXPECT_LE(frame.x, 0.0f) << c.name;
        EXPECT_LE(frame.y, 0.0f) << c.name;
        EXPECT_GE(frame.x + frame.w, c.w - 1e-3f) << c.name;
        EXPECT_GE(frame.y + frame.h, c.h - 1e-3f) << c.name;
    }
}

TEST(FrameFit, ZeroSizedWindowsGiveFiniteOrEmptyStagesWithoutTrapping) {
    // The window's own ratio would be 0 / 0 here and 100 / 0 below, so neither may leak into the
    // results.
    const Frame none = Frame::fit(0, 0, default_aspect);
    EXPECT_EQ(none.scale, 0.0f);
    EXPECT_EQ(none.w, 0.0f);
    const Frame flat = Frame::fit(100, 0, default_aspect);
    EXPECT_EQ(flat.w, 100.0f);
    EXPECT_EQ(flat.scale, 0.0f);
}

TEST(FrameQuad, MapsLayoutFractionsOntoTheStage) {
    const Frame frame = Frame::fit(1000, 1000, default_aspect);
    // Fractions count from the stage's corner, not the window's: x 0.5 gives -388.89 + 0.5 *
    // 1777.78 = 500.
    const Quad quad = frame.quad({Point{0, 0}, Point{1, 0}, Point{1, 1}, Point{0.5f, 0.25f}});
    EXPECT_NEAR(quad[0].x, -388.8889f, 1e-3f);
    EXPECT_NEAR(quad[1].x, 1388.8889f, 1e-3f);
    EXPECT_NEAR(quad[2].y, 1000.0f, 1e-3f);
    EXPECT_NEAR(quad[3].x, 500.0f, 1e-3f);
    EXPECT_NEAR(quad[3].y, 250.0f, 1e-3f);
}

}  // namespace
}  // namespace velorin::ui
