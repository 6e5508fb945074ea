// The window shows its notices and, while it records, a "REC" mark over the
// game's picture; screenshots and clips are taken before either is laid on.
#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/app.hpp"
#include "capture/clip_file.hpp"
#include "game/game_fixture.hpp"
#include "ui/render/canvas.hpp"
#include "ui/render/renderer.hpp"

namespace velorin::testing {
namespace {

// Drives an App through key events, draws it into an in-memory canvas and judges the result by
// counting coloured pixels in two regions of the picture. The same two counters then read the
// written screenshot and a frame taken from the written clip, so window and files are measured
// alike. The order matters: both overlays are first proved visible in the window, and only then
// are the screenshot taken and the recording stopped. Otherwise their absence from the files would
// prove nothing.
constexpr int width = 640;
constexpr int height = 360;

// Pixels of the recording mark's red dot.
bool mark_red(std::uint32_t pixel) {
    const int r = static_cast<int>((pixel >> 16) & 0xff);
    const int g = static_cast<int>((pixel >> 8) & 0xff);
    const int b = static_cast<int>(pixel & 0xff);
    // The difference is a condition of its own: r 180, g 100, b 50 passes the three limits but is
    // rejected because 180 - 100 is only 80.
    return r > 170 && g < 110 && b < 120 && r - g > 90;
}

// Red pixels in the bottom-left corner, where the mark sits, of a picture of
// 32-bit pixels in Cairo's layout.
int red_in_corner(cairo_surface_t* surface) {
    // Cairo may still hold pending drawing; without the flush, the direct read of the pixel data
    // could see an older picture.
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    // The stride counts bytes and may exceed four times the width, so the row offset is added to
    // the byte pointer before the cast to pixels.
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int n = 0;
    // The region follows the surface's own size: at 640x360 it is rows 270 to 359 and columns 0 to
    // 159.
    for (int y = h * 3 / 4; y < h; ++y)
        for (int x = 0; x < w / 4; ++x)
            if (mark_red(reinterpret_cast<const std::uint32_t*>(data + y * stride)[x])) ++n;
    return n;
}

// Light pixels in the top centre, where the notice banner sits.
int light_at_top(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int n = 0;
    for (int y = 0; y < h / 10; ++y)
        for (int x = w / 4; x < w * 3 / 4; ++x) {
            const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
            // The three channels must sum to more than 560 of 765: a grey of 190 counts with 570,
            // while full yellow with 510 does not.
            if (((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff) > 560) ++n;
        }
    return n;
}

// Gives nothing for a folder that does not exist yet, since the error code overload then yields an
// empty range instead of throwing; the test relies on this while it polls. With several files,
// which one comes first is unspecified.
std::optional<fs::path> first_file(const fs::path& folder) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file()) return entry.path();
    return std::nullopt;
}

class AppOverlay : public GameTest {
  protected:
    std::unique_ptr<App> app() {
        auto made = std::make_unique<App>(game(1, true));
        auto renderer = ui::Renderer::load(std::vector<Character>{Character::placeholder()});
        EXPECT_TRUE(renderer) << renderer.error().display();
        // EXPECT lets the helper go on after a failed load, so the renderer is moved out only when
        // there is one.
        if (renderer) made->set_renderer(std::move(*renderer));
        made->resized(width, height);
        return made;
    }

    // The canvas is reused, so afterwards it holds the last frame drawn, which is what the pixel
    // counts look at.
    static void frames(App& app, ui::Canvas& canvas, int count) {
        for (int i = 0; i < count; ++i) {
            app.update();
            app.render(canvas);
        }
    }

    // Control stays down around the whole press of R. The test uses the same chord to start the
    // recording and later to stop it.
    static void ctrl_r(App& app) {
        app.key(Key::ControlLeft, true, false);
        app.key(Key::KeyR, true, false);
        app.key(Key::KeyR, false, false);
        app.key(Key::ControlLeft, false, false);
    }
};

TEST_F(AppOverlay, TheWindowShowsTheMarksThatScreenshotsAndClipsLeaveOut) {
    // On the title screen, whose corners and top edge are plain background.
    auto a = app();
    ui::Canvas canvas;
    frames(*a, canvas, 5);
    EXPECT_EQ(red_in_corner(canvas.surface()), 0) << "no mark before the recording";

    ctrl_r(*a);
    frames(*a, canvas, 40);  // the notice "Recording started" fades in meanwhile
    ASSERT_TRUE(a->overlay().recording_seconds) << "a recording runs";
    EXPECT_GT(red_in_corner(canvas.surface()), 10) << "the window shows the REC mark";
    // Stops the test here if there is no notice, as the next line dereferences it.
    ASSERT_TRUE(a->notice());
    EXPECT_EQ(a->notice()->text.substr(0, 17), "Recording started");
    EXPECT_GT(light_at_top(canvas.surface()), 40) << "the window shows the notice banner";
    const fs::path pictures = fs::path(VELORIN_BINARY_DIR) / "test-pictures";
    fs::create_directories(pictures);
    cairo_surface_write_to_png(canvas.surface(), (pictures / "window_overlay.png").c_str());

    // Pressed while the recording runs and just after both overlays were found in the window.
    a->key(Key::F12, true, false);
    a->key(Key::F12, false, false);
    frames(*a, canvas, 2);
    ctrl_r(*a);
    frames(*a, canvas, 2);
    const fs::path save = root_ / "save";
    // Waits until both files exist and the title no longer mentions rendering, sleeping at most
    // 500 x 10 ms, or 5 seconds. Running out of tries does not fail here; the assertions on the
    // files below report it.
    for (int i = 0; i < 500 && (!first_file(save / "screenshots") || !first_file(save / "videos") ||
                                a->title().find("rendering") != std::string::npos);
         ++i) {
        a->update();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    a.reset();  // finishes whatever is still being written

    const auto shot = first_file(save / "screenshots");
    ASSERT_TRUE(shot) << "a screenshot was written";
    cairo_surface_t* png = cairo_image_surface_create_from_png(shot->c_str());
    // Cairo reports an unreadable file through the surface's status, not a null pointer, so this
    // comes before any pixel is read.
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), width);
    EXPECT_EQ(red_in_corner(png), 0) << "the screenshot holds no REC mark";
    EXPECT_LT(light_at_top(png), 10) << "nor the notice banner";
    cairo_surface_destroy(png);

    const auto clip = first_file(save / "videos");
    ASSERT_TRUE(clip) << "a clip was written";
    const fs::path frame = root_ / "last_frame.png";
    // Seeks to 0.2 seconds before the clip's end and writes one frame, from a time when the window
    // had long shown the mark. Error output is merged into the text that the assertion prints.
    const auto extracted =
        capture::testing::run("ffmpeg -loglevel error -y -sseof -0.2 -i '" + clip->string() +
                              "' -frames:v 1 '" + frame.string() + "' 2>&1");
    ASSERT_TRUE(extracted.ok) << extracted.text;
    cairo_surface_t* last = cairo_image_surface_create_from_png(frame.c_str());
    ASSERT_EQ(cairo_surface_status(last), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(red_in_corner(last), 0) << "the clip holds no REC mark";
    EXPECT_LT(light_at_top(last), 10) << "nor the notice banner";
    cairo_surface_destroy(last);
}

}  // namespace
}  // namespace velorin::testing
