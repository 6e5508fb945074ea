// Every menu screen at window sizes other than the reference one: headings
// and hint lines stay centred on the window at their scaled heights, and the
// rows stay inside it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "screens_fixture.hpp"

namespace velorin::testing {
namespace {

// Brings a fresh game to a screen, renders it in a larger and in a square window, and looks for
// the gold heading, the light hint line and the rows.
class ScreenSizes : public ScreenTest {};

// One screen of the table: stage takes a game from the title to the screen, and draw must be the
// drawing for that same screen.
struct Staged {
    const char* name;
    void (*stage)(Game&);
    Draw draw;
    float heading_y;  // reference pixels; the centre of the screen's gold heading
};

// Has the signature of a stage, so it can stand in the table. The autopilot plays the song, and
// the cap ends the loop if the run never does.
void finish_run(Game& g) {
    g.set_autopilot(true);
    g.start_song(0);
    for (int i = 0; i < 100000 && g.menu().screen() == Screen::Play; ++i) g.update();
}

TEST_F(ScreenSizes, HeadingsAndHintsCentredRowsInside) {
    const Staged screens[] = {
        {"title", [](Game&) {}, with_current<ui::draw_title, title_view>(), 150},
        {"characters", [](Game& g) { g.activate(0); }, characters_screen(), 60},
        {"songs", [](Game& g) { g.open_songs(); }, with_current<ui::draw_songs, songs_view>(), 128},
        {"settings", [](Game& g) { g.activate(1); },
         with_current<ui::draw_settings, settings_view>(), 120},
        {"results", finish_run, with_current<ui::draw_results, results_view>(), 96},
        {"pause",
         [](Game& g) {
             g.start_song(0);
             g.press_pause();
         },
         overlay<ui::draw_pause, pause_view>(), 150},
    };
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{1920, 1080}, Size{1000, 1000}}) {
        // The smaller ratio decides: 1920 x 1080 gives 1.5, 1000 x 1000 gives min(0.78, 1.39) =
        // 0.78.
        const float s = std::min(size.width / 1280.0f, size.height / 720.0f);
        const float cx = size.width / 2.0f;
        for (const Staged& screen : screens) {
            const std::string name = std::string(screen.name) + "-" + std::to_string(size.width) +
                                     "x" + std::to_string(size.height);
            SCOPED_TRACE(name);
            // A new game each time, since the stages start from the title.
            auto g = game_with(3);
            screen.stage(*g);
            const Picture pic = render(*g, screen.draw, name, size.width, size.height);
            const auto [hl, hr] = pic.ink_columns(0, (screen.heading_y - 10) * s, size.width,
                                                  (screen.heading_y + 10) * s, gold);
            ASSERT_LT(hl, hr) << "no heading";
            EXPECT_NEAR((hl + hr) / 2.0f, cx, 4 * s);
            // The hint is measured from the window's bottom edge, the heading from its top: in the
            // square window the hint is near y = 978 and the title's heading near y = 117.
            const auto [il, ir] =
                pic.ink_columns(0, size.height - 36 * s, size.width, size.height - 20 * s, light);
            ASSERT_LT(il, ir) << "no hint";
            EXPECT_NEAR((il + ir) / 2.0f, cx, 5);
            for (const MenuRow& row : g->menu().rows()) {
                EXPECT_GE(row.rect.x, 0);
                EXPECT_LE(row.rect.x + row.rect.w, size.width);
                EXPECT_LE(row.rect.y + row.rect.h, size.height - 40 * s) << "clear of the hint";
            }
        }
    }
}

}  // namespace
}  // namespace velorin::testing
