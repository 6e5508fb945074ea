// The results screen after a whole run: the heading, the grade in its
// laurel, the score and its "NEW BEST" mark, the judgement table, the two
// rows; a failed run says so and shows no new best; no results, no text.
#include <fmt/core.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "screens_fixture.hpp"

namespace velorin::testing {
namespace {

// Plays songs to their end, renders what the results screen then shows and looks for ink of a
// given colour in boxes of the 1280 x 720 picture. The centre or edge of the ink tells where a
// text stands, a width tells two texts apart, and a count of zero shows that a text is missing.
class ResultsScreen : public ScreenTest {
  protected:
    // Steps the game until it leaves the Play screen. The cap of 100000 updates stops a run that
    // never ends from hanging the test; it reports nothing itself, so a caller has to check the
    // screen or the results afterwards.
    static void run_out(Game& game) {
        for (int i = 0; i < 100000 && game.menu().screen() == Screen::Play; ++i) game.update();
    }
};

TEST_F(ResultsScreen, AutopilotRunShowsItsScoreGradeAndTable) {
    // The path is relative, so the test has to start in the folder that holds tests/.
    std::ifstream in("tests/fixtures/game/autopilot.track");
    auto g = game_over({{"etude.track", std::string(std::istreambuf_iterator<char>(in), {})}});
    g->set_autopilot(true);
    g->start_song(0);
    run_out(*g);
    ASSERT_EQ(g->menu().screen(), Screen::Results);
    ASSERT_TRUE(g->run().results());
    ASSERT_TRUE(g->run().results()->new_best) << "the first run of a song with a save folder";
    const Picture pic = render(*g, with_current<ui::draw_results, results_view>(), "results");
    const float cx = 640;
    // Returns the middle of the inked columns in a band. An empty band gives {1, 0}, which is
    // reported here and then yields 0.5, so the position check fails as well. x0 and x1 narrow the
    // band where other ink shares its height.
    auto centre_of = [&](float y0, float y1, auto ink, float x0 = 0, float x1 = 1280) {
        const auto [l, r] = pic.ink_columns(x0, y0, x1, y1, ink);
        EXPECT_LT(l, r) << "nothing between " << y0 << " and " << y1;
        return (l + r) / 2.0f;
    };
    EXPECT_NEAR(centre_of(80, 112, gold), cx, 3) << "SONG COMPLETE";
    EXPECT_NEAR(centre_of(128, 144, light), cx, 3) << "the title";
    // Starting at 480 keeps out the laurel, whose right leaves are looked for up to x = 480; the
    // score column is centred on 700.
    EXPECT_NEAR(centre_of(210, 254, light, cx - 160), cx + 60, 3) << "the score";
    EXPECT_NEAR(centre_of(268, 284, gold, cx - 160), cx + 60, 3) << "NEW BEST";
    EXPECT_NEAR(centre_of(300, 316, light, cx - 160), cx + 60, 3) << "MAX COMBO";
    // The laurel's leaves lie left and right of the grade letter's centre.
    const Point laurel{cx - 250, 270};
    EXPECT_GT(pic.count(laurel.x - 90, laurel.y - 80, laurel.x - 40, laurel.y + 40, gold), 50);
    EXPECT_GT(pic.count(laurel.x + 40, laurel.y - 80, laurel.x + 90, laurel.y + 40, gold), 50);
    EXPECT_NEAR(centre_of(240, 300, gold, laurel.x - 35, laurel.x + 35), laurel.x, 4) << "grade";
    // The table: words from cx - 90 in their grade colours, counts ending at cx + 90.
    struct Line {
        float y;
        bool (*ink)(Rgb);
        const char* word;
    };
    for (const Line line :
         {Line{352, [](Rgb c) { return c.r > 200 && c.g > 190 && c.b < 190; }, "PERFECT"},
          Line{378, [](Rgb c) { return c.b > 200 && c.g > 180 && c.r < 200; }, "GREAT"},
          Line{404, [](Rgb c) { return c.b > 200 && c.r > 150 && c.g < 200; }, "GOOD"},
          Line{430, [](Rgb c) { return c.r > 200 && c.g < 140; }, "MISS"}}) {
        // The box starts 20 pixels left of the expected edge, so a word drawn too far left is
        // noticed, and it ends at cx to leave the counts out.
        const auto [wl, wr] = pic.ink_columns(cx - 110, line.y - 9, cx, line.y + 9, line.ink);
        ASSERT_LT(wl, wr) << line.word;
        EXPECT_NEAR(wl, cx - 90, 3) << line.word;
        const auto [nl, nr] = pic.ink_columns(cx + 20, line.y - 9, cx + 120, line.y + 9, light);
        ASSERT_LT(nl, nr) << line.word;
        EXPECT_NEAR(nr, cx + 90, 3) << line.word;
    }
    const auto rows = g->menu().rows();
    ASSERT_EQ(rows.size(), 3u);
    const Rect& first = rows[0].rect;
    // The marker swings between 18 and 20 pixels from the row's left edge, so the pulse is read at
    // the running time of the picture, with no update in between.
    EXPECT_TRUE(gold(pic.at(first.x + 18 + 2 * ui_pulse(*g), first.y + first.h / 2)));
}

TEST_F(ResultsScreen, FailedRunSaysSoWithoutNewBest) {
    std::string text =
        "# Meta\ntitle Many\n\n# Songs\n## main\ntempo 240\nlength 40\nlayer Lead\n\n"
        "# Layers\n## Lead\n";
    for (int i = 0; i < 20; ++i) text += fmt::format("sine {} {} 1\n", i, i);
    auto g = game_over({{"many.track", text}});
    // Without autopilot or key presses none of the twenty notes is played, and the run ends as
    // failed.
    g->start_song(0);
    run_out(*g);
    ASSERT_TRUE(g->run().results() && g->run().results()->failed);
    const Picture pic =
        render(*g, with_current<ui::draw_results, results_view>(), "results-failed");
    // "SONG FAILED" is narrower than "SONG COMPLETE".
    const Picture done = [&] {
        auto other = game_with(1);
        other->set_autopilot(true);
        other->start_song(0);
        run_out(*other);
        return render(*other, with_current<ui::draw_results, results_view>(), "results-complete");
    }();
    const auto [fl, fr] = pic.ink_columns(0, 80, 1280, 112, gold);
    const auto [cl, cr] = done.ink_columns(0, 80, 1280, 112, gold);
    EXPECT_LT(fr - fl, cr - cl);
    EXPECT_EQ(pic.count(640 - 100, 268, 640 + 220, 284, gold), 0) << "no NEW BEST";
}

TEST_F(ResultsScreen, WithoutResultsOnlyTheDimmedBackground) {
    auto g = game_with(1);
    g->show(Screen::Results, results_rows, 0);
    ASSERT_FALSE(g->run().results());
    const Picture pic = render(*g, with_current<ui::draw_results, results_view>(), "results-none");
    EXPECT_EQ(pic.count(0, 0, 1280, 720, light), 0);
}

}  // namespace
}  // namespace velorin::testing
