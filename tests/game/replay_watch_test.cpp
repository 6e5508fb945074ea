// Watching replays in the game: "Watch replay" on the results, "Replay best
// (F5)" on the song list, the player's keys doing nothing, Escape going back,
// and a changed song refused.
#include <gtest/gtest.h>

#include <chrono>

#include "game/replay/replay_files.hpp"
#include "game/view/make_views.hpp"
#include "game_fixture.hpp"
#include "store/files.hpp"

namespace velorin::testing {
namespace {

constexpr Key lane_keys[] = {Key::KeyD, Key::KeyF, Key::KeyJ, Key::KeyK};
constexpr std::size_t results_watch_row = 1;

class ReplayWatchTest : public GameTest {
  protected:
    // Plays the short song hitting its first three notes, to its results.
    std::unique_ptr<Game> played() {
        auto g = game(1, true);
        g->start_song(0);
        const Chart chart = g->chart_of(0);
        for (std::size_t i = 0; i + 1 < chart.notes.size(); ++i) {
            run_until(*g, chart.notes[i].time - 0.02f);
            g->handle_key(lane_keys[chart.notes[i].lane], true, 0.004f);
            g->update();
            g->handle_key(lane_keys[chart.notes[i].lane], false);
        }
        run_until(*g, 1000);
        EXPECT_EQ(g->menu().screen(), Screen::Results);
        return g;
    }
};

TEST_F(ReplayWatchTest, WatchReplayPlaysTheRunAgainAndEndsOnTheSameResults) {
    auto g = played();
    const Results original = *g->run().results();
    EXPECT_EQ(original.counts[3], 1u);
    g->activate(results_watch_row);
    ASSERT_EQ(g->menu().screen(), Screen::Play);
    EXPECT_TRUE(g->run().watching());
    EXPECT_TRUE(play_view(*g).replay);
    // The player's lane keys judge nothing while a replay plays.
    for (int i = 0; i < 400 && g->menu().screen() == Screen::Play; ++i) {
        g->handle_key(lane_keys[i % 4], i % 2 == 0);
        g->update();
    }
    run_until(*g, 1000);
    ASSERT_EQ(g->menu().screen(), Screen::Results);
    EXPECT_EQ(g->run().results()->counts, original.counts);
    EXPECT_EQ(g->run().results()->score, original.score);
    EXPECT_FALSE(g->run().results()->new_best);
    // Watching saves no run of its own.
    EXPECT_EQ(files::list(root_ / "save/replays").size(), 2u);  // the run and its best
}

TEST_F(ReplayWatchTest, PauseAndRestartKeepTheReplayAndEscapeReturnsToTheResults) {
    auto g = played();
    const Results original = *g->run().results();
    g->activate(results_watch_row);
    steps(*g, 200);
    tap(*g, Key::KeyP);
    EXPECT_EQ(g->menu().screen(), Screen::Pause);
    g->activate(0);  // Resume
    steps(*g, 100);
    ASSERT_EQ(g->menu().screen(), Screen::Play);
    // Restart plays the replay from its start again.
    g->press_pause();
    g->activate(1);  // Restart
    ASSERT_EQ(g->menu().screen(), Screen::Play);
    EXPECT_TRUE(g->run().watching());
    EXPECT_LT(g->run().song_time(), 0.0f);
    steps(*g, 100);
    g->handle_key(Key::Escape, true);
    g->update();
    ASSERT_EQ(g->menu().screen(), Screen::Results);
    EXPECT_EQ(g->run().results()->score, original.score);
    EXPECT_FALSE(g->run().watching());
}

TEST_F(ReplayWatchTest, ReplayBestFromTheSongList) {
    auto g = played();
    const Results original = *g->run().results();
    g->open_songs();
    ASSERT_TRUE(g->has_best_replay(0));
    EXPECT_TRUE(songs_view(*g).best_replay);
    tap(*g, Key::F5);
    ASSERT_EQ(g->menu().screen(), Screen::Play);
    EXPECT_TRUE(g->run().watching());
    g->handle_key(Key::Escape, true);
    g->update();
    EXPECT_EQ(g->menu().screen(), Screen::Songs);  // started from the list: back to it

    tap(*g, Key::F5);
    run_until(*g, 1000);
    ASSERT_EQ(g->menu().screen(), Screen::Results);
    EXPECT_EQ(g->run().results()->score, original.score);
}

TEST_F(ReplayWatchTest, AChangedSongIsNotPlayed) {
    auto g = played();
    const Replay replay = *g->run().last_replay();
    const fs::path song = g->library().songs()[0].path;
    // The same bytes, written later: the file is no longer the one played.
    fs::last_write_time(song, fs::last_write_time(song) + std::chrono::seconds(5));
    auto watched = g->watch_replay(replay);
    ASSERT_FALSE(watched.has_value());
    EXPECT_EQ(watched.error().display(), "the song has changed since this replay was made");
    EXPECT_EQ(g->menu().screen(), Screen::Results);

    Replay elsewhere = replay;
    elsewhere.song = "gone.track";
    EXPECT_EQ(g->watch_replay(elsewhere).error().display(), "no song gone.track");
}

}  // namespace
}  // namespace velorin::testing
