// The key bindings screen at 1280 x 720 and 640 x 360: the gold "KEYS"
// heading, a row per lane and Pause with its label at the left and its key
// right-aligned, "Reset to defaults" and "Back" centred; a row waiting for a
// key shows a gold "Press a key" and the line under the rows says what to do. The
// chosen keys are also the letters under the lanes of a run.
#include <gtest/gtest.h>

#include "game/menu/key_rebinding.hpp"
#include "screens_fixture.hpp"
#include "ui/view/play_view.hpp"
#include "ui/view/track_geometry.hpp"

namespace velorin::testing {
namespace {

class KeysPicture : public ScreenTest {
  protected:
    std::unique_ptr<Game> on_keys_screen() {
        auto g = game_with(1);
        g->activate(1);  // Title: Settings
        g->show(Screen::Settings, settings_rows, static_cast<std::size_t>(Setting::Keys));
        g->activate(static_cast<std::size_t>(Setting::Keys));
        EXPECT_EQ(g->menu().screen(), Screen::Keys);
        return g;
    }
    static void rebind(Game& g, std::size_t row, Key key) {
        g.show(Screen::Keys, keys_rows, row);
        g.activate(row);
        g.handle_key(key, true);
        g.handle_key(key, false);
    }
};

bool ink(Rgb c) {
    return c.brightness() > 400;
}

TEST_F(KeysPicture, RowsShowTheirKeysAtBothSizes) {
    for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{640, 360}}) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        SCOPED_TRACE(size);
        const float s = std::min(width / 1280.0f, height / 720.0f);
        const float within = s < 1 ? 5 : 3;  // small letters end in faint pixels
        auto g = on_keys_screen();
        rebind(*g, 1, Key::ShiftLeft);
        g->show(Screen::Keys, keys_rows, 0);
        const Picture pic =
            render(*g, with_current<ui::draw_keys, keys_view>(), "keys-" + size, width, height);

        const auto [hl, hr] = pic.ink_columns(0, 110 * s, width, 130 * s, gold);
        ASSERT_LT(hl, hr) << "the heading";
        EXPECT_NEAR((hl + hr) / 2.0f, width / 2.0f, 4);

        const auto rows = g->menu().rows();
        ASSERT_EQ(rows.size(), keys_rows);
        for (const MenuRow& row : rows) {
            const Rect& r = row.rect;
            EXPECT_GE(r.x, 0);
            EXPECT_LE(r.y + r.h, height) << "row " << row.index;
            const float yc = r.y + r.h / 2;
            const auto [l, rt] =
                pic.ink_columns(r.x + 30 * s, yc - 10 * s, r.x + r.w - 30 * s, yc + 10 * s, ink);
            ASSERT_LT(l, rt) << "row " << row.index;
            if (row.index >= chosen_key_count) {
                EXPECT_NEAR((l + rt) / 2.0f, r.x + r.w / 2, 3) << "row " << row.index;
                continue;
            }
            EXPECT_NEAR(l, r.x + 44 * s, within) << "label of row " << row.index;
            EXPECT_NEAR(rt, r.x + r.w - 44 * s, within) << "key of row " << row.index;
        }
        // The first row is the cursor's: gold. "Left Shift" is wider than "D".
        const Rect& first = rows[0].rect;
        EXPECT_GT(pic.count(first.x, first.y, first.x + first.w, first.y + first.h, gold), 20);
        const auto key_width = [&](std::size_t row) {
            const Rect& r = rows[row].rect;
            const float yc = r.y + r.h / 2;
            const auto [kl, kr] =
                pic.ink_columns(r.x + r.w / 2, yc - 10 * s, r.x + r.w - 30 * s, yc + 10 * s, ink);
            return kr - kl;
        };
        EXPECT_GT(key_width(1), 4 * key_width(0));
        // Nothing is said under the rows yet.
        const Rect& last = rows.back().rect;
        EXPECT_EQ(pic.count(0, last.y + last.h + 8 * s, width, last.y + last.h + 36 * s, ink), 0);
    }
}

TEST_F(KeysPicture, AWaitingRowShowsAGoldMarkAndWhatToDo) {
    for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{640, 360}}) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        SCOPED_TRACE(size);
        const float s = std::min(width / 1280.0f, height / 720.0f);
        auto g = on_keys_screen();
        g->show(Screen::Keys, keys_rows, 2);
        g->activate(2);
        ASSERT_EQ(g->menu().rebinding().waiting(), 2u);
        const Picture pic = render(*g, with_current<ui::draw_keys, keys_view>(),
                                   "keys-waiting-" + size, width, height);
        const auto rows = g->menu().rows();
        const Rect& r = rows[2].rect;
        const float yc = r.y + r.h / 2;
        // "Press a key" in gold where "J" stood, at the row's right end.
        const auto [ml, mr] =
            pic.ink_columns(r.x + r.w / 2, yc - 10 * s, r.x + r.w - 30 * s, yc + 10 * s, gold);
        ASSERT_LT(ml, mr);
        EXPECT_NEAR(mr, r.x + r.w - 44 * s, s < 1 ? 5 : 3);
        EXPECT_GT(mr - ml, 80 * s);
        // The line under the rows, centred on them.
        const Rect& last = rows.back().rect;
        const auto [nl, nr] =
            pic.ink_columns(0, last.y + last.h + 10 * s, width, last.y + last.h + 34 * s,
                            [](Rgb c) { return c.brightness() > 300; });
        ASSERT_LT(nl, nr) << "the note";
        EXPECT_NEAR((nl + nr) / 2.0f, last.x + last.w / 2, 4);
        EXPECT_GT(nr - nl, 200 * s) << "Lane 3 takes the next key you press (Esc cancels)";
    }
}

TEST_F(KeysPicture, TheLanesShowTheirChosenKeys) {
    auto g = on_keys_screen();
    rebind(*g, 0, Key::ArrowLeft);
    rebind(*g, 3, Key::ShiftRight);
    g->start_song(0);
    const Draw play = [](ui::Painter& p, const ui::Frame& f, const ui::Art& art, const Game& game) {
        ui::draw_play(p, f, art.at(game.menu().character_index()), play_view(game));
    };
    const Picture pic = render(*g, play, "keys-lanes", 1280, 720);
    const ui::Frame frame = ui::Frame::fit(1280, 720, art_.at(0).background_aspect());
    const ui::TrackGeometry track(frame, g->menu().character().layout);
    const float lane = track.lane_width();
    const auto letters_width = [&](std::uint32_t index) {
        const Point p = ui::lane_letter_point(track, index);
        const auto [l, r] =
            pic.ink_columns(p.x - lane / 2, p.y - 10, p.x + lane / 2, p.y + 10, light);
        EXPECT_LT(l, r) << "lane " << index;
        EXPECT_NEAR((l + r) / 2.0f, p.x, 3) << "lane " << index;
        return r - l;
    };
    const int f = letters_width(1);
    EXPECT_GT(letters_width(0), 2 * f) << "Left";
    const int shift = letters_width(3);
    EXPECT_GT(shift, 4 * f) << "Right Shift";
    EXPECT_LE(shift, lane * 0.9f + 2) << "fitted to its lane";
}

}  // namespace
}  // namespace velorin::testing
