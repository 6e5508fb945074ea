// The title screen and the overlays drawn over the play picture: rows in the
// rectangles the game hit-tests, the highlight only on the cursor row, the
// labels centred in their rows, the loading caption and bar.
#include <gtest/gtest.h>

#include "screens_fixture.hpp"
#include "ui/render/renderer.hpp"
#include "ui/screens/screen_texts.hpp"

namespace velorin::testing {
namespace {

class TitleScreen : public ScreenTest {};

// The marker diamond at the left end of a row, where the pulse puts it.
Point left_marker(const Rect& r, const Game& game, float s) {
    const float p = static_cast<float>(std::sin(game.menu().running_time() * 4) * 0.5 + 0.5);
    return {r.x + 18 * s + 2 * s * p, r.y + r.h / 2};
}

struct WindowSize {
    int width, height;
    const char* name;
};

TEST_F(TitleScreen, HighlightsTheCursorRowInTheGamesRectanglesAtEverySize) {
    for (const WindowSize size :
         {WindowSize{1280, 720, "title"}, WindowSize{1920, 1080, "title-1920x1080"},
          WindowSize{1000, 1000, "title-1000x1000"}}) {
        SCOPED_TRACE(size.name);
        auto g = game_with(1);
        g->show(Screen::Title, title_rows, 1);
        const Picture pic = render(*g, with_current<ui::draw_title, title_view>(), size.name,
                                   size.width, size.height);
        const float s = std::min(size.width / 1280.0f, size.height / 720.0f);
        const auto rows = g->menu().rows();
        ASSERT_EQ(rows.size(), 3u);
        for (const MenuRow& row : rows) {
            const Rect& r = row.rect;
            const Point marker = left_marker(r, *g, s);
            EXPECT_EQ(gold(pic.at(marker.x, marker.y)), row.index == 1) << "row " << row.index;
            // The label sits centred in its row.
            const auto [left, right] =
                pic.ink_columns(r.x + 40 * s, r.y + 4 * s, r.x + r.w - 40 * s, r.y + r.h - 4 * s,
                                [](Rgb c) { return c.brightness() > 420; });
            ASSERT_LT(left, right) << "row " << row.index << " has no label";
            EXPECT_NEAR((left + right) / 2.0f, r.x + r.w / 2, 3 * s) << "row " << row.index;
        }
        // The highlight's gradient brightens towards the right end of the cursor row only.
        const Rect& on = rows[1].rect;
        const Rect& off = rows[2].rect;
        const Rgb lit = pic.at(on.x + on.w - 40 * s, on.y + 6 * s);
        const Rgb unlit = pic.at(off.x + off.w - 40 * s, off.y + 6 * s);
        EXPECT_GT(lit.r, unlit.r + 20);
        // The banner is centred on the window, the hint near the bottom.
        const auto [bl, br] = pic.ink_columns(0, 125 * s, size.width, 175 * s, gold);
        EXPECT_NEAR((bl + br) / 2.0f, size.width / 2.0f, 4 * s);
        EXPECT_GT(pic.count(0, size.height - 38 * s, size.width, size.height - 18 * s, light), 0);
        EXPECT_EQ(pic.count(0, size.height - 16 * s, size.width, size.height, light), 0);
    }
}

TEST_F(TitleScreen, HighlightBreathesWithTheGameTime) {
    // The pulse is sin(time × 4) × 0.5 + 0.5: 0.5 at the start, about 1 after
    // 24 steps (0.4 s) and about 0 after 71 steps (1.18 s).
    auto g = game_with(1);
    steps(*g, 24);
    ASSERT_GT(ui_pulse(*g), 0.99f);
    const Picture high = render(*g, with_current<ui::draw_title, title_view>(), "title-pulse-high");
    steps(*g, 47);
    ASSERT_LT(ui_pulse(*g), 0.01f);
    const Picture low = render(*g, with_current<ui::draw_title, title_view>(), "title-pulse-low");
    const Rect r = g->menu().rows()[0].rect;
    const float yc = r.y + r.h / 2;
    // The markers move 2 pixels inwards at the pulse's height.
    const int left_high = high.ink_columns(r.x, yc - 6, r.x + 40, yc + 6, gold).first;
    const int left_low = low.ink_columns(r.x, yc - 6, r.x + 40, yc + 6, gold).first;
    EXPECT_NEAR(left_high - left_low, 2, 1);
    const int right_high = high.ink_columns(r.x + r.w - 40, yc - 6, r.x + r.w, yc + 6, gold).second;
    const int right_low = low.ink_columns(r.x + r.w - 40, yc - 6, r.x + r.w, yc + 6, gold).second;
    EXPECT_NEAR(right_low - right_high, 2, 1);
    // The gradient's right end glows brighter at the pulse's height.
    EXPECT_GT(high.at(r.x + r.w - 40, r.y + 6).r, low.at(r.x + r.w - 40, r.y + 6).r + 6);
}

TEST_F(TitleScreen, PauseOverlayDarkensThePictureUnderItAndListsFourRows) {
    auto g = game_with(1);
    g->start_song(0);
    g->press_pause();
    ASSERT_EQ(g->menu().screen(), Screen::Pause);
    // A bright picture under the overlay stands for the play view.
    const Picture pic = render(
        *g,
        [](ui::Painter& p, const ui::Frame& f, const ui::Art&, const Game& game) {
            p.clear({0.8f, 0.8f, 0.8f, 1});
            ui::draw_pause(p, f, pause_view(game));
        },
        "pause");
    EXPECT_LT(pic.at(40, 40).brightness(), 0.45 * 3 * 255);  // dimmed by 0.6
    EXPECT_GT(pic.at(40, 40).brightness(), 0.25 * 3 * 255);
    const auto rows = g->menu().rows();
    ASSERT_EQ(rows.size(), 4u);
    const Point marker = left_marker(rows[0].rect, *g, 1);
    EXPECT_TRUE(gold(pic.at(marker.x, marker.y)));
    const Point other = left_marker(rows[3].rect, *g, 1);
    EXPECT_FALSE(gold(pic.at(other.x, other.y)));
}

TEST(LoadingTexts, CaptionsAndBar) {
    struct Case {
        float progress, seconds;
        const char* caption;
        const char* shows;
    };
    for (const Case c : {Case{0.456f, 5.0f, "46 %", "known progress in percent"},
                         Case{1.0f, 0.0f, "100 %", "a prepared song"},
                         Case{1.7f, 0.0f, "100 %", "progress clamped"},
                         Case{0.0f, 2.7f, "2 s", "unknown progress: whole seconds"},
                         Case{0.0f, 0.0f, "0 s", "just started"}}) {
        EXPECT_EQ(ui::loading_caption(c.progress, c.seconds), c.caption) << c.shows;
    }
    struct Span {
        float progress, seconds, x, w;
        const char* shows;
    };
    // A 320-pixel trough: the unknown-progress segment is 96 long and sweeps
    // from -96 to 320 as the fraction of 0.9 × seconds goes from 0 to 1.
    for (const Span c : {Span{0.25f, 9.0f, 0, 80, "a quarter filled"},
                         Span{0.0f, 0.0f, 0, 0, "segment wholly before the trough"},
                         Span{0.0f, 0.5f / 0.9f, 112, 96, "segment in the middle"},
                         Span{0.0f, 0.1f / 0.9f, 0, 41.6f, "entering at the left"},
                         Span{0.0f, 0.95f / 0.9f, 299.2f, 20.8f, "leaving at the right"}}) {
        const ui::BarSpan span = ui::loading_span(c.progress, c.seconds, 320);
        EXPECT_NEAR(span.x, c.x, 0.01) << c.shows;
        EXPECT_NEAR(span.w, c.w, 0.01) << c.shows;
    }
}

TEST_F(TitleScreen, LoadingPanelShowsTheCaptionAndTheBar) {
    auto g = game_with(1);
    g->show(Screen::Loading, 0, 0);
    const Picture pic = render(*g, overlay<ui::draw_loading, loading_view>(), "loading");
    // Progress is unknown at the start: the segment is still left of the
    // trough, which stays faint; the caption is centred under it.
    const float mx = 640, my = 360;
    EXPECT_FALSE(light(pic.at(mx - 150, my + 11)));
    const auto [cl, cr] = pic.ink_columns(mx - 200, my + 32, mx + 200, my + 52, light);
    ASSERT_LT(cl, cr);
    EXPECT_NEAR((cl + cr) / 2.0f, mx, 3);
    const auto [tl, tr] = pic.ink_columns(mx - 230, my - 40, mx + 230, my - 4, gold);
    ASSERT_LT(tl, tr);
    EXPECT_NEAR((tl + tr) / 2.0f, mx, 3);
    // The panel's outline is gold at its left edge.
    EXPECT_GT(pic.at(mx - 230, my).r, 100);
}

TEST_F(TitleScreen, OverlaysLieOverThePlayPictureThroughTheRenderer) {
    auto g = game_with(1);
    auto renderer = ui::Renderer::load(g->menu().characters());
    ASSERT_TRUE(renderer) << renderer.error().display();
    auto through_renderer = [&](const std::string& name) {
        Picture pic(1280, 720);
        renderer->draw(pic.surface(), scene_of(*g));
        cairo_surface_write_to_png(
            pic.surface(), (fs::path(VELORIN_BINARY_DIR) / "screens" / (name + ".png")).c_str());
        return pic;
    };
    g->start_song(0);
    g->press_pause();
    const Picture paused = through_renderer("pause-over-play");
    const auto [pl, pr] = paused.ink_columns(0, 135, 1280, 165, gold);
    ASSERT_LT(pl, pr) << "PAUSED";
    EXPECT_NEAR((pl + pr) / 2.0f, 640, 3);
    // The loading panel hides most of the play picture under it.
    g->show(Screen::Loading, 0, 0);
    const Picture loading = through_renderer("loading-over-play");
    const Rgb panel = loading.at(640 - 200, 360 + 60);
    EXPECT_LT(panel.brightness(), 3 * 40);
    const auto [cl, cr] = loading.ink_columns(440, 392, 840, 412, light);
    ASSERT_LT(cl, cr) << "the caption";
    EXPECT_NEAR((cl + cr) / 2.0f, 640, 3);
}

}  // namespace
}  // namespace velorin::testing
