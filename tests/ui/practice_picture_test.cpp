// Pictures of practice: the panel over the song list and the mark of a
// practice run in the heads-up display, at the reference size and at half of
// it. The pictures are kept in screens/ to be looked at.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "screens_fixture.hpp"
#include "ui/view/play_view.hpp"

namespace velorin::testing {
namespace {

std::string bars_song() {
    std::string text =
        "# Meta\ntitle Bars\n\n# Songs\n## main\ntempo 120\nlength 64\nlayer Lead\n\n"
        "# Layers\n## Lead\n";
    for (int beat = 0; beat < 64; ++beat) text += fmt::format("sine {} {} 0.25\n", beat, beat % 8);
    return text;
}

// The play picture with the current character's art (draw_play is overloaded).
Draw play_screen() {
    return [](ui::Painter& p, const ui::Frame& f, const ui::Art& art, const Game& g) {
        ui::draw_play(p, f, art.at(g.menu().character_index()), play_view(g));
    };
}

bool dark(Rgb c) {
    return c.brightness() < 90;
}

class PracticePicture : public ScreenTest {
  protected:
    // The bars song chosen at 75 %, bars 9 to 10, looping, on the open panel.
    std::unique_ptr<Game> panel_game() {
        auto g = game_over({{"bars.track", bars_song()}});
        g->open_songs();
        tap(*g, Key::Tab);
        for (int i = 0; i < 5; ++i) tap(*g, Key::ArrowLeft);
        tap(*g, Key::ArrowDown);
        for (int i = 0; i < 8; ++i) tap(*g, Key::ArrowRight);
        tap(*g, Key::ArrowDown);
        for (int i = 0; i < 6; ++i) tap(*g, Key::ArrowLeft);
        tap(*g, Key::ArrowDown);
        tap(*g, Key::ArrowRight);
        return g;
    }
};

TEST_F(PracticePicture, ThePanelOverTheSongList) {
    for (const auto [w, h] : {std::pair{1280, 720}, std::pair{640, 360}}) {
        auto g = panel_game();
        ASSERT_TRUE(g->practice_panel().is_open());
        const Picture picture = render(*g, with_current<ui::draw_songs, songs_view>(),
                                       fmt::format("practice_panel_{}x{}", w, h), w, h);
        const float s = static_cast<float>(w) / 1280;
        // The card: 560 wide from y 196, its rows 40 high from 76 below its top.
        const float left = (w - 560 * s) / 2;
        const float top = 196 * s;
        EXPECT_TRUE(dark(picture.at(left + 8 * s, top + 40 * s))) << w;
        // Its gold rim.
        const auto rim = [](Rgb c) { return c.r > 70 && c.r - c.b > 25; };
        EXPECT_GT(picture.count(left - 2, top + 100 * s, left + 2, top + 140 * s, rim), 0) << w;
        // "PRACTICE" in gold over the rows.
        EXPECT_GT(picture.count(w / 2 - 70 * s, top + 20 * s, w / 2 + 70 * s, top + 40 * s, gold),
                  20 * s * s)
            << w;
        // The Loop row (the cursor's) is gold, label and value; the Speed row
        // above it cream, its value "75%" at the right.
        const float loop_row = top + (76 + 40 * 3 + 20) * s;
        EXPECT_GT(
            picture.count(left + 30 * s, loop_row - 8 * s, left + 120 * s, loop_row + 8 * s, gold),
            10 * s * s)
            << w;
        const float speed_row = top + (76 + 20) * s;
        EXPECT_GT(picture.count(left + 420 * s, speed_row - 8 * s, left + 540 * s,
                                speed_row + 8 * s, light),
                  10 * s * s)
            << w;
        EXPECT_EQ(picture.count(left + 30 * s, speed_row - 8 * s, left + 140 * s, speed_row + 8 * s,
                                gold),
                  0)
            << w;
    }
}

TEST_F(PracticePicture, APracticeRunIsMarkedInTheHeadsUpDisplay) {
    for (const auto [w, h] : {std::pair{1280, 720}, std::pair{640, 360}}) {
        auto g = panel_game();
        g->set_autopilot(true);
        for (int i = 0; i < 2; ++i) tap(*g, Key::ArrowDown);
        ASSERT_EQ(g->practice_panel().row(), PracticeRow::Start);
        tap(*g, Key::Enter);
        ASSERT_TRUE(g->run().plan());
        const PracticePlan plan = *g->run().plan();
        run_until(*g, static_cast<float>(plan.from_seconds + plan.pass_offset(1)) + 1.0f);
        ASSERT_EQ(g->run().loop_pass(), 2u);
        const Picture picture =
            render(*g, play_screen(), fmt::format("practice_hud_{}x{}", w, h), w, h);
        const float s = static_cast<float>(w) / 1280;
        // Under the health bar (168, 84, 210 wide): "PRACTICE" in gold at 112,
        // "75%  bars 9-10  loop" at 130 and "Loop 2" at 148, in cream.
        EXPECT_GT(picture.count(168 * s, 105 * s, 270 * s, 119 * s, gold), 15 * s * s) << w;
        EXPECT_GT(picture.count(168 * s, 124 * s, 378 * s, 137 * s, light), 15 * s * s) << w;
        EXPECT_GT(picture.count(168 * s, 141 * s, 230 * s, 156 * s, light), 10 * s * s) << w;

        // A plain run has none of it.
        auto plain = game_over({{"bars.track", bars_song()}});
        plain->start_song(0);
        run_until(*plain, 1.0f);
        const Picture clean =
            render(*plain, play_screen(), fmt::format("practice_hud_plain_{}x{}", w, h), w, h);
        EXPECT_EQ(clean.count(168 * s, 105 * s, 270 * s, 119 * s, gold), 0) << w;
        EXPECT_EQ(clean.count(168 * s, 141 * s, 230 * s, 156 * s, light), 0) << w;
    }
}

}  // namespace
}  // namespace velorin::testing
