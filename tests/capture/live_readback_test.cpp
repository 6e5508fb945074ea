/*
 * Copies window pictures into a Readback and takes them out again as packed RGBA, without a
 * Capture around it. Each capture() call occupies a slot under a tick, and collect() hands over
 * the pictures and frees their slots. The tests fill the ring, compare converted pixels with the
 * WindowPicture formula, and make one copy fail.
 */
#include <gtest/gtest.h>

#include "capture/live/readback.hpp"
#include "live_window.hpp"

namespace velorin::capture {
namespace {

using testing::WindowPicture;

// Pixel (x, y) of a packed RGBA picture.
std::array<std::uint8_t, 4> pixel(const std::vector<std::uint8_t>& rgba, std::uint32_t width,
                                  std::uint32_t x, std::uint32_t y) {
    // The cast makes the index 64 bits wide before multiplying. Pixel (37, 5) of a picture 100
    // wide starts at (5 * 100 + 37) * 4 = 2148.
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(LiveReadback, FourSlotsThenSkipsUntilCollected) {
    WindowPicture window(100, 10);
    Readback ring(100, 10, true);
    // The ticks go in out of order on purpose, so that the check below proves collect() sorts them
    // and does not return slot order.
    for (std::uint64_t tick : {8, 2, 6, 4}) EXPECT_TRUE(ring.capture(window.view(), tick));
    EXPECT_FALSE(ring.capture(window.view(), 10)) << "a full ring skips the frame";

    const auto pictures = ring.collect(false);
    ASSERT_EQ(pictures.size(), 4u);
    for (std::size_t i = 0; i < pictures.size(); ++i) EXPECT_EQ(pictures[i].tick, 2 * (i + 1));
    // A picture is handed over once, so a second collect has nothing left.
    EXPECT_TRUE(ring.collect(true).empty());
    EXPECT_TRUE(ring.capture(window.view(), 12)) << "collected slots are free again";
}

// 100 pixels make rows of 400 bytes, padded to 512 in the slots; the
// window's own rows are wider still. Only the video-size corner is taken.
TEST(LiveReadback, UnpacksIntoOpaqueRgbaOfTheVideoSize) {
    struct Case {
        const char* name;
        ui::PixelFormat format;
        bool bgra;
    };
    for (const Case& c : {Case{"bgra", ui::PixelFormat::bgra8_unorm, true},
                          Case{"rgba", ui::PixelFormat::rgba8_unorm_srgb, false}}) {
        SCOPED_TRACE(c.name);
        // One column and one row more than the ring takes, so a copy that used the window's size
        // would shift or overrun the rows.
        WindowPicture window(101, 11, c.format);
        window.draw(3);
        Readback ring(100, 10, c.bgra);
        ASSERT_TRUE(ring.capture(window.view(), 0));
        const auto pictures = ring.collect(true);
        ASSERT_EQ(pictures.size(), 1u);
        ASSERT_EQ(pictures[0].rgba.size(), 100u * 10 * 4);
        // The points include the last column and the last row, where a wrong row stride or a cut
        // that is too small shows first.
        for (auto [x, y] : {std::pair{0u, 0u}, {99u, 0u}, {37u, 5u}, {99u, 9u}}) {
            // The last argument must match draw(3) above. At (37, 5) the three bytes are 163, 230
            // and 297 - 256 = 41, so the BGRA case expects 41, 230, 163, 255.
            const std::uint8_t b0 = WindowPicture::channel(x, y, 0, 3);
            const std::uint8_t b1 = WindowPicture::channel(x, y, 1, 3);
            const std::uint8_t b2 = WindowPicture::channel(x, y, 2, 3);
            const std::array<std::uint8_t, 4> want =
                c.bgra ? std::array<std::uint8_t, 4>{b2, b1, b0, 255}
                       : std::array<std::uint8_t, 4>{b0, b1, b2, 255};
            EXPECT_EQ(pixel(pictures[0].rgba, 100, x, y), want) << x << "," << y;
        }
    }
}

TEST(LiveReadback, AFailedCopyLosesItsFrameAndFreesItsSlot) {
    WindowPicture small(50, 10);
    WindowPicture window(100, 10);
    Readback ring(100, 10, true);
    ASSERT_TRUE(ring.capture(window.view(), 0));
    // The picture is only 50 wide where the ring copies 100, yet capture() accepts it. The failure
    // shows only in collect(), as a missing tick 2.
    ASSERT_TRUE(ring.capture(small.view(), 2));
    ASSERT_TRUE(ring.capture(window.view(), 4));
    const auto pictures = ring.collect(false);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].tick, 0u);
    EXPECT_EQ(pictures[1].tick, 4u);
    // Four captures in a row fit only if the failed copy's slot was freed along with the two good
    // ones.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(ring.capture(window.view(), 6 + 2 * i));
}

}  // namespace
}  // namespace velorin::capture
