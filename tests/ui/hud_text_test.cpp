// What the play screen says and how its texts read: the song's title,
// author, progress and accuracy in the HUD, the dash before any judgement,
// names in upper case by Unicode's rules, shadows that fade with their text,
// and the notice banner and recording mark of the window.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "game/game_fixture.hpp"
#include "game/judge/accuracy.hpp"
#include "game/view/make_views.hpp"
#include "ui/font.hpp"
#include "ui/frame.hpp"
#include "ui/painter.hpp"
#include "ui/render/canvas.hpp"
#include "ui/render/renderer.hpp"
#include "ui/screens/notice_banner.hpp"
#include "ui/text/text_fit.hpp"
#include "ui/view/play_view.hpp"
#include "ui/view/track_geometry.hpp"

namespace velorin::testing {
namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
    int sum() const { return r + g + b; }
};

Rgb at(const ui::Canvas& canvas, int x, int y) {
    const std::uint32_t p =
        canvas.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
            static_cast<int>(p & 0xff)};
}

ui::Font& font() {
    static ui::Font loaded = *ui::load_font();
    return loaded;
}

// Draws into a canvas of the size filled with `ground`.
template <class F>
ui::Canvas picture(std::uint32_t w, std::uint32_t h, Color ground, F&& draw) {
    ui::Canvas canvas(w, h);
    cairo_t* cr = cairo_create(canvas.surface());
    const ui::Frame frame = ui::Frame::fit(w, h, ui::default_aspect);
    {
        ui::Painter painter(cr, font(), frame.scale);
        painter.clear(ground);
        draw(painter, frame);
    }
    cairo_destroy(cr);
    cairo_surface_flush(canvas.surface());
    return canvas;
}

int darkest(const ui::Canvas& canvas) {
    int low = 255 * 3;
    for (std::uint32_t y = 0; y < canvas.height(); ++y)
        for (std::uint32_t x = 0; x < canvas.width(); ++x)
            low = std::min(low, at(canvas, static_cast<int>(x), static_cast<int>(y)).sum());
    return low;
}

// A word fading out over white: at full strength its shadow is dark; at a
// tenth, the shadow is a tenth as dark, so no dark ghost of the word stays.
TEST(TextShadow, FadesWithItsText) {
    struct Row {
        float alpha;
        int least;  // the darkest pixel's r + g + b, at least
        int most;   // and at most
        const char* what;
    };
    for (const Row& row : {Row{1.0f, 0, 300, "a full-strength shadow is dark"},
                           Row{0.1f, 600, 765, "a faded text leaves no dark ghost"},
                           Row{0.0f, 765, 765, "a gone text leaves nothing"}}) {
        const ui::Canvas canvas =
            picture(300, 80, {1, 1, 1, 1}, [&](ui::Painter& p, const ui::Frame&) {
                // White text, so that only its shadow darkens the picture.
                p.text({150, 40}, 40, ui::Align::centre, {1, 1, 1, row.alpha}, "MISS");
            });
        const int low = darkest(canvas);
        EXPECT_GE(low, row.least) << row.what;
        EXPECT_LE(low, row.most) << row.what;
    }
    // The menus' translucent labels keep a shadow in step with them.
    EXPECT_NEAR(ui::shadow_of(ui::Paint{Color{1, 1, 1, 0.72f}}).a, 0.65f * 0.72f, 1e-5f);
    EXPECT_NEAR(ui::shadow_of(ui::Paint{Color{1, 1, 1, 1}}).a, 0.65f, 1e-5f);
}

TEST(UpperCase, FollowsUnicodeNotJustAscii) {
    struct Row {
        const char* in;
        const char* out;
    };
    for (const Row& row :
         {Row{"Zoë", "ZOË"}, Row{"nilo", "NILO"}, Row{"élodie", "ÉLODIE"}, Row{"Straße", "STRASSE"},
          Row{"Αλίκη", "ΑΛΊΚΗ"}, Row{"", ""}, Row{"k2 ok", "K2 OK"}}) {
        EXPECT_EQ(ui::upper(row.in), row.out) << row.in;
    }
    const std::string broken = "ab\xff";
    EXPECT_EQ(ui::upper(broken), broken) << "text that is not UTF-8 stays as it is";
}

TEST(ShownAccuracy, WeighsPerfectGreatGoodAndMiss) {
    struct Row {
        std::array<std::uint32_t, 4> counts;  // Perfect, Great, Good, Miss
        std::optional<double> percent;
        const char* text;
    };
    for (const Row& row : {
             Row{{0, 0, 0, 0}, std::nullopt, "\u2014"},
             Row{{5, 0, 0, 0}, 100.0, "100.00%"},
             Row{{0, 3, 0, 0}, 70.0, "70.00%"},
             Row{{0, 0, 1, 0}, 40.0, "40.00%"},
             Row{{0, 0, 0, 2}, 0.0, "0.00%"},
             Row{{1, 1, 1, 1}, 52.5, "52.50%"},
             Row{{2, 1, 0, 0}, 90.0, "90.00%"},
             Row{{1, 0, 0, 2}, 100.0 / 3.0, "33.33%"},
         }) {
        const auto got = shown_accuracy(row.counts);
        ASSERT_EQ(got.has_value(), row.percent.has_value()) << row.text;
        if (got) {
            EXPECT_NEAR(*got, *row.percent, 1e-9) << row.text;
        }
        EXPECT_EQ(ui::accuracy_text(got), row.text);
    }
}

class PlayHud : public GameTest {};

// Before any note is judged the HUD shows no rank (the dash), not "S"; the
// view carries the song's title and length, and progress follows the clock.
TEST_F(PlayHud, ViewSaysWhatPlaysAndRanksNothingBeforeTheFirstJudgement) {
    auto g = game(1);
    g->set_autopilot(true);
    g->start_song(0);
    steps(*g, 30);  // inside the lead-in: nothing judged yet
    ASSERT_EQ(g->menu().screen(), Screen::Play);
    PlayView view = play_view(*g);
    EXPECT_EQ(view.title, "Short");
    EXPECT_GT(view.length, 0.0f);
    EXPECT_FALSE(view.rank) << "no rank before a judgement";
    EXPECT_FALSE(view.accuracy);
    EXPECT_EQ(ui::accuracy_text(view.accuracy), ui::no_rank);
    EXPECT_EQ(ui::song_progress(view), 0.0f) << "the lead-in counts as the start";

    while (g->menu().screen() == Screen::Play && g->run().song_time() < view.length / 2)
        g->update();
    view = play_view(*g);
    ASSERT_TRUE(view.accuracy) << "the autopilot has hit notes";
    EXPECT_TRUE(view.rank);
    EXPECT_GT(*view.accuracy, 0.0);
    EXPECT_NEAR(ui::song_progress(view), view.song_time / view.length, 1e-6f);
    EXPECT_NEAR(ui::song_progress(view), 0.5f, 0.05f);
}

// The HUD's middle column shows the title under the banner and a progress
// bar filled as far as the song has played.
TEST_F(PlayHud, PictureShowsTitleAndProgress) {
    auto g = game(1);
    g->set_autopilot(true);
    g->start_song(0);
    g->set_window_size(1280, 720);
    const float length = play_view(*g).length;
    while (g->menu().screen() == Screen::Play && g->run().song_time() < length / 2) g->update();
    auto renderer = ui::Renderer::load(std::vector<Character>{Character::placeholder()});
    ASSERT_TRUE(renderer) << renderer.error().display();
    ui::Canvas canvas;
    const Scene scene = scene_of(*g);
    renderer->draw(canvas, scene);
    const PlayView& view = *scene.play;
    // The placeholder's track reaches the top, so the column lies from the
    // portrait block (390 px) to left of the track.
    const ui::Frame frame = ui::picture_frame(renderer->art(), scene);
    const ui::Range column =
        ui::banner_range(ui::TrackGeometry(frame, view.character->layout), frame);
    const float cx = (column.x0 + column.x1) / 2;
    int title_ink = 0;
    for (int y = 70; y < 90; ++y)
        for (int x = static_cast<int>(column.x0); x < static_cast<int>(column.x1); ++x)
            if (at(canvas, x, y).sum() > 600) ++title_ink;
    EXPECT_GT(title_ink, 30) << "the title is drawn under the banner";
    // The bar: 300 px at y = 118..122, light gold as far as it has played.
    int filled = 0;
    for (int x = static_cast<int>(cx - 150); x < static_cast<int>(cx + 150); ++x) {
        const Rgb c = at(canvas, x, 120);
        if (c.r > 200 && c.g > 180) ++filled;
    }
    EXPECT_NEAR(filled, 300 * ui::song_progress(view), 8);
}

// The notice banner sits at the top centre, its text tall enough to read in
// a small window, and fades with the notice.
TEST(NoticeBanner, ReadableAtTheTopCentreAtAnySize) {
    for (const auto& [w, h, least_rows] :
         {std::tuple{1280u, 720u, 12}, std::tuple{640u, 360u, 9}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const ui::Canvas canvas =
            picture(w, h, {0, 0, 0, 1}, [](ui::Painter& p, const ui::Frame& f) {
                ui::draw_notice(p, f, "Imported Moonlit Koto", 1.0f);
            });
        const fs::path dir = fs::path(VELORIN_BINARY_DIR) / "test-pictures";
        fs::create_directories(dir);
        cairo_surface_write_to_png(
            canvas.surface(),
            (dir / ("notice_" + std::to_string(w) + "x" + std::to_string(h) + ".png")).c_str());
        int top = -1, bottom = -1, left = static_cast<int>(w), right = -1;
        for (int y = 0; y < static_cast<int>(h); ++y)
            for (int x = 0; x < static_cast<int>(w); ++x) {
                const Rgb c = at(canvas, x, y);
                if (c.r < 180 || c.g < 160) continue;  // the text's light gold
                if (top < 0) top = y;
                bottom = y;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        ASSERT_GE(top, 0) << "the text is drawn";
        EXPECT_LT(bottom, static_cast<int>(h) / 8) << "at the top";
        EXPECT_NEAR((left + right) / 2.0, w / 2.0, 3.0) << "centred";
        EXPECT_GE(bottom - top + 1, least_rows) << "tall enough to read";
    }
    const ui::Canvas faded =
        picture(640, 360, {0, 0, 0, 1}, [](ui::Painter& p, const ui::Frame& f) {
            ui::draw_notice(p, f, "Saved screenshot", 0.3f);
        });
    int brightest = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 640; ++x) brightest = std::max(brightest, at(faded, x, y).sum());
    EXPECT_LT(brightest, 330) << "a fading notice is drawn faint";
}

TEST(RecordingMark, ReadsMinutesAndSeconds) {
    EXPECT_EQ(ui::recording_mark_text(4), "REC 0:04");
    EXPECT_EQ(ui::recording_mark_text(65), "REC 1:05");
    EXPECT_EQ(ui::recording_mark_text(600), "REC 10:00");
}

}  // namespace
}  // namespace velorin::testing
