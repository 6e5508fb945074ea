// The settings screen: each row's control shows the setting's value (the
// volume slider filled to the volume, the fullscreen mark, the offset,
// difficulty and piano sound texts right-aligned), "Back" centred.
#include <gtest/gtest.h>

#include "screens_fixture.hpp"

namespace velorin::testing {
namespace {

class SettingsScreen : public ScreenTest {
  protected:
    // Opens the settings from the title and sets the values through the rows.
    std::unique_ptr<Game> settings_game(int volume_steps_down, bool fullscreen, int offset_steps) {
        auto g = game_with(1);
        g->activate(1);  // Title: Settings
        EXPECT_EQ(g->menu().screen(), Screen::Settings);
        for (int i = 0; i < volume_steps_down; ++i) g->adjust_setting(Setting::Volume, -1);
        if (fullscreen) g->adjust_setting(Setting::Fullscreen, +1);
        for (int i = 0; i < std::abs(offset_steps); ++i)
            g->adjust_setting(Setting::NoteOffset, offset_steps > 0 ? 1 : -1);
        return g;
    }
};

TEST_F(SettingsScreen, VolumeSliderIsFilledToTheVolume) {
    auto g = settings_game(5, false, 0);
    ASSERT_FLOAT_EQ(g->menu().settings().volume, 0.75f);
    const Picture pic = render(*g, with_current<ui::draw_settings, settings_view>(), "settings");
    const Rect r = g->menu().rows()[0].rect;
    const float yc = r.y + r.h / 2, xr = r.x + r.w - 44;
    const float left = xr - 220;
    auto filled = [](Rgb c) { return c.r > 180 && c.g > 150 && c.b < 150; };
    EXPECT_TRUE(filled(pic.at(left + 10, yc)));
    EXPECT_TRUE(filled(pic.at(left + 0.72f * 150, yc)));
    EXPECT_FALSE(filled(pic.at(left + 0.78f * 150, yc)));
    EXPECT_FALSE(filled(pic.at(left + 140, yc)));
    // "75%" right-aligned at the row's right margin, clear of the slider.
    const auto [vl, vr] = pic.ink_columns(left + 151, yc - 9, xr + 10, yc + 9, light);
    ASSERT_LT(vl, vr);
    EXPECT_NEAR(vr, xr, 3);
}

TEST_F(SettingsScreen, ValuesRightAlignedLabelsLeftBackCentred) {
    auto g = settings_game(0, true, -4);
    ASSERT_EQ(g->menu().settings().note_offset_ms, -20);
    auto ink = [](Rgb c) { return c.brightness() > 400; };
    // The top of the list, then its end (the list scrolls with the cursor).
    for (const std::size_t cursor : {std::size_t{2}, std::size_t{settings_rows - 1}}) {
        g->show(Screen::Settings, settings_rows, cursor);
        const Picture pic =
            render(*g, with_current<ui::draw_settings, settings_view>(), "settings-back");
        const auto rows = g->menu().rows();
        ASSERT_EQ(rows.size(), visible_settings_rows);
        for (const MenuRow& row : rows) {
            const Rect& r = row.rect;
            const float yc = r.y + r.h / 2, xr = r.x + r.w - 44;
            const auto [l, rt] = pic.ink_columns(r.x + 30, yc - 10, r.x + r.w - 30, yc + 10, ink);
            ASSERT_LT(l, rt) << "row " << row.index;
            const auto setting = static_cast<Setting>(row.index);
            if (setting == Setting::Back) {
                EXPECT_NEAR((l + rt) / 2.0f, r.x + r.w / 2, 3) << "Back centred";
                continue;
            }
            EXPECT_NEAR(l, r.x + 44, 3) << "label of row " << row.index;
            if (setting != Setting::Fullscreen && setting != Setting::WaitForKeys) {
                EXPECT_NEAR(rt, xr, 3) << "value of row " << row.index;
            }
        }
        if (cursor == 2) {
            // The fullscreen box is marked: its centre is filled gold.
            const Rect& box = rows[1].rect;
            const float bx = box.x + box.w - 44 - 11, by = box.y + box.h / 2;
            EXPECT_TRUE(gold(pic.at(bx, by)));
        } else {
            EXPECT_EQ(rows.back().index, static_cast<std::size_t>(Setting::Back));
        }
    }
}

TEST_F(SettingsScreen, FullscreenOffLeavesTheBoxEmpty) {
    auto g = settings_game(0, false, 3);
    const Picture pic =
        render(*g, with_current<ui::draw_settings, settings_view>(), "settings-windowed");
    const Rect box = g->menu().rows()[1].rect;
    const float bx = box.x + box.w - 44 - 11, by = box.y + box.h / 2;
    EXPECT_FALSE(gold(pic.at(bx, by)));
    EXPECT_GT(
        pic.count(bx - 12, by - 12, bx + 12, by + 12, [](Rgb c) { return c.brightness() > 350; }),
        20)
        << "the outline is there";
}

}  // namespace
}  // namespace velorin::testing
