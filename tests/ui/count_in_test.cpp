// The count-in of a resumed run: 3, 2, 1 large over the middle of the track
// on a dark disc, and nothing once the run plays on.
#include "ui/view/count_in.hpp"

#include <gtest/gtest.h>

#include "game/view/make_views.hpp"
#include "screens_fixture.hpp"
#include "ui/view/play_view.hpp"

namespace velorin::testing {
namespace {

class CountIn : public ScreenTest {
  protected:
    static Draw play() {
        return [](ui::Painter& p, const ui::Frame& f, const ui::Art& art, const Game& g) {
            ui::draw_play(p, f, art.at(g.menu().character_index()), play_view(g));
        };
    }
};

TEST_F(CountIn, DrawsThreeTwoOneOverTheTrackThenNothing) {
    auto g = game_with(1);
    g->start_song(0);
    for (int i = 0; i < 30; ++i) g->update();
    g->press_pause();
    g->activate(0);  // Resume
    const ui::Frame frame = ui::Frame::fit(1280, 720, art_.at(0).background_aspect());
    const Point c = ui::count_in_centre(frame, g->menu().character().layout);
    const auto bright_gold = [](Rgb rgb) { return rgb.r > 200 && rgb.g > 150 && rgb.b < 190; };
    // The digit's ink in the disc, and the disc's darkness around it.
    struct Seen {
        int digit;
        int width;
        int gold;
    };
    auto look = [&](const std::string& name) {
        const Picture pic = render(*g, play(), name);
        const auto [l, r] = pic.ink_columns(c.x - 50, c.y - 45, c.x + 50, c.y + 45, bright_gold);
        return Seen{play_view(*g).count_in, r - l,
                    pic.count(c.x - 50, c.y - 45, c.x + 50, c.y + 45, bright_gold)};
    };
    const Seen three = look("count-in-3");
    for (int i = 0; i < 60; ++i) g->update();
    const Seen one = look("count-in-1");
    for (int i = 0; i < 31; ++i) g->update();
    const Seen none = look("count-in-over");
    EXPECT_EQ(three.digit, 3);
    EXPECT_EQ(one.digit, 1);
    EXPECT_EQ(none.digit, 0);
    EXPECT_GT(three.gold, 400) << "a large gold digit";
    EXPECT_GT(one.gold, 150);
    EXPECT_LT(one.width, three.width * 0.8) << "a 1 is narrower than a 3";
    EXPECT_LT(none.gold, 30) << "no digit while the run plays";
}

}  // namespace
}  // namespace velorin::testing
