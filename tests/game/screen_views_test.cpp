// The views the screens draw from, read from a game: each screen gets its
// own view, the play picture lies under the pause and loading screens, and
// the song rows follow the list.
#include <gtest/gtest.h>

#include <variant>

#include "game/view/make_views.hpp"
#include "game_fixture.hpp"

namespace velorin::testing {
namespace {

TEST_F(GameTest, EachScreenGetsItsOwnViewAndThePlayPictureLiesUnderTheOverlays) {
    auto g = game(2);
    const struct {
        Screen screen;
        std::size_t view;  // the index of the view in the scene's variant
        bool play;
    } screens[] = {
        {Screen::Title, 1, false},    {Screen::Characters, 2, false}, {Screen::Songs, 3, false},
        {Screen::Settings, 4, false}, {Screen::Results, 5, false},    {Screen::Pause, 6, true},
        {Screen::Loading, 7, true},   {Screen::Play, 0, true},
    };
    for (const auto& s : screens) {
        g->show(s.screen, 1, 0);
        const Scene scene = scene_of(*g);
        EXPECT_EQ(scene.view.index(), s.view) << static_cast<int>(s.screen);
        EXPECT_EQ(scene.play.has_value(), s.play) << static_cast<int>(s.screen);
    }
}

TEST_F(GameTest, ThePlayViewShowsTheRunOnlyOnceThereIsOne) {
    auto g = game(1);
    g->show(Screen::Loading, 0, 0);
    const PlayView before = play_view(*g);
    EXPECT_EQ(before.session, nullptr);
    EXPECT_EQ(before.effects, nullptr);
    g->start_song(0);
    steps(*g, 30);
    const PlayView during = play_view(*g);
    ASSERT_NE(during.session, nullptr);
    EXPECT_EQ(during.effects, &g->run().effects());
    EXPECT_FLOAT_EQ(during.song_time, g->run().song_time());
    EXPECT_EQ(during.character, &g->menu().character());
}

TEST_F(GameTest, SongLinesFollowTheVisibleRowsAndEndWithTheList) {
    auto g = game(2);
    g->set_all_modes(SongMode::Piano);
    g->show(Screen::Songs, 3, 2);  // one row more than there are songs
    const SongsView view = songs_view(*g);
    ASSERT_EQ(view.lines.size(), view.menu.rows.size());
    ASSERT_EQ(view.lines.size(), 3u);
    ASSERT_TRUE(view.lines[1].has_value());
    EXPECT_EQ(view.lines[1]->title, g->library().songs()[1].chart.title);
    EXPECT_TRUE(view.lines[1]->piano);
    EXPECT_EQ(view.lines[1]->notes, 4u);
    EXPECT_FALSE(view.lines[2].has_value()) << "past the end of the list";
    EXPECT_FALSE(view.no_songs);
    EXPECT_EQ(view.menu.cursor, 2u);
}

TEST_F(GameTest, TheCharacterChoiceFitsThePictureToTheCharacterUnderTheCursor) {
    auto g = game(1);
    g->show(Screen::Characters, 3, 2);
    EXPECT_EQ(scene_of(*g).shown_character, 2u);
    EXPECT_EQ(scene_of(*g).character, g->menu().character_index());
    g->show(Screen::Songs, 1, 0);
    EXPECT_EQ(scene_of(*g).shown_character, g->menu().character_index());
}

}  // namespace
}  // namespace velorin::testing
