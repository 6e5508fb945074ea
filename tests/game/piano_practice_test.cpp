// Piano runs that wait for the keys: the song stands at each note (a chord:
// all its notes) until it is pressed, nothing is missed or judged late, a
// hold's release is judged as usual, and the results are practice, never a
// best score. With sound the music rests at the note and goes on from there.
#include <gtest/gtest.h>

#include <cmath>

#include "game_fixture.hpp"

namespace velorin::testing {
namespace {

// A tap at 0 s, a chord of two taps at 1 s, a hold from 2 s to 3 s.
const std::string practice_song =
    "# Meta\ntitle Practice\n\n# Songs\n## main\ntempo 60\nlength 5\nlayer Lead\n\n"
    "# Layers\n## Lead\nsine 0 0 0.25\nsine 1 4 0.25\nsine 1 7 0.25\nsine 2 12 1\n";

class PracticeTest : public GameTest {
  protected:
    // A game over `text` in piano mode whose settings wait for the keys.
    std::unique_ptr<Game> practice_game(const std::string& text, bool wait = true,
                                        const AudioOpener& open_audio = {},
                                        Config config = Config::builtin()) {
        Settings settings = Settings::defaults();
        settings.wait_for_keys = wait;
        SaveDir(root_ / "save").save_settings(settings);
        std::vector<songs::LibrarySong> list{song("practice.track", text)};
        auto g = std::make_unique<Game>(config, std::vector<Character>{}, std::move(list),
                                        SaveDir(root_ / "save"), open_audio);
        g->set_all_modes(SongMode::Piano);
        return g;
    }

    static const PianoPlay& piano(const Game& g) { return *g.run().session()->piano(); }
    static Key key_of_note(const Game& g, std::size_t note) {
        return key_playing(piano(g).judge().notes()[note].key);
    }
};

TEST_F(PracticeTest, TheSongWaitsAtEachNoteUntilItsKeysAreDown) {
    auto g = practice_game(practice_song);
    g->start_song(0);
    ASSERT_TRUE(g->run().practice());
    ASSERT_EQ(piano(*g).judge().notes().size(), 4u);

    // Two seconds at the first note: the clock stands at it and nothing is missed.
    run_until(*g, 0.0f);
    steps(*g, 120);
    EXPECT_EQ(g->run().song_time(), 0.0f);
    EXPECT_EQ(g->run().session()->counts(), (std::array<std::uint32_t, 4>{0, 0, 0, 0}));
    // A key with no note on it judges nothing and the song still waits.
    tap(*g, key_playing(1));
    EXPECT_EQ(g->run().song_time(), 0.0f);
    // Pressed two seconds late, the note is on time: the song waited for it.
    tap(*g, key_of_note(*g, 0));
    EXPECT_GT(g->run().song_time(), 0.0f);
    EXPECT_EQ(g->run().session()->counts()[0], 1u);

    // The chord waits for both of its keys.
    run_until(*g, 1.0f);
    steps(*g, 60);
    EXPECT_EQ(g->run().song_time(), 1.0f);
    tap(*g, key_of_note(*g, 1));
    steps(*g, 60);
    EXPECT_EQ(g->run().song_time(), 1.0f);
    tap(*g, key_of_note(*g, 2));
    EXPECT_GT(g->run().song_time(), 1.0f);

    // The hold waits for its press, then goes on while it is held and is
    // judged on its release.
    run_until(*g, 2.0f);
    steps(*g, 30);
    EXPECT_EQ(g->run().song_time(), 2.0f);
    const Key hold = key_of_note(*g, 3);
    g->handle_key(hold, true);
    run_until(*g, 3.0f);
    g->handle_key(hold, false);
    g->update();
    EXPECT_EQ(piano(*g).judge().state(3), NoteState::Done);

    run_until(*g, 1000.0f);
    ASSERT_EQ(g->menu().screen(), Screen::Results);
    const Results& results = *g->run().results();
    EXPECT_EQ(results.counts, (std::array<std::uint32_t, 4>{4, 0, 0, 0}));
    EXPECT_TRUE(results.practice);
    EXPECT_FALSE(results.new_best);
    EXPECT_EQ(SaveDir(root_ / "save").load_scores().best("practice.track#piano"), std::nullopt);
}

TEST_F(PracticeTest, AnEarlyPressIsJudgedAsUsualAndTheSongDoesNotStop) {
    auto g = practice_game(practice_song);
    g->start_song(0);
    run_until(*g, 0.0f);
    tap(*g, key_of_note(*g, 0));
    // 0.1 s before the chord: judged early (Great), and the other key of the
    // chord is what the song waits for.
    run_until(*g, 0.9f);
    tap(*g, key_of_note(*g, 1));
    EXPECT_EQ(g->run().session()->counts()[1], 1u);
    run_until(*g, 1.0f);
    steps(*g, 30);
    EXPECT_EQ(g->run().song_time(), 1.0f);
    tap(*g, key_of_note(*g, 2));
    EXPECT_GT(g->run().song_time(), 1.0f);
}

TEST_F(PracticeTest, AHoldLetGoEarlyIsLostButAPracticeRunNeverFails) {
    // Health so low that one lost hold ends a run that does not wait.
    Config config = Config::builtin();
    config.hp_start = 0.05f;
    const std::string text =
        "# Meta\ntitle Hold\n\n# Songs\n## main\ntempo 60\nlength 4\nlayer Lead\n\n"
        "# Layers\n## Lead\nsine 0 0 2\n";
    for (const bool wait : {true, false}) {
        auto g = practice_game(text, wait, {}, config);
        g->start_song(0);
        const Key key = key_of_note(*g, 0);
        run_until(*g, 0.0f);
        g->handle_key(key, true);
        run_until(*g, 0.5f);
        g->handle_key(key, false);
        run_until(*g, 1000.0f);
        ASSERT_EQ(g->menu().screen(), Screen::Results) << wait;
        const Results& results = *g->run().results();
        EXPECT_EQ(results.counts[3], 1u) << wait;
        EXPECT_EQ(results.failed, !wait) << wait;
        EXPECT_EQ(results.practice, wait) << wait;
    }
}

TEST_F(PracticeTest, LanesRunsDoNotWait) {
    auto g = practice_game(practice_song);
    g->set_all_modes(SongMode::Lanes);
    g->start_song(0);
    EXPECT_FALSE(g->run().practice());
    run_until(*g, 1000.0f);
    ASSERT_EQ(g->menu().screen(), Screen::Results);
    EXPECT_FALSE(g->run().results()->practice);
    EXPECT_EQ(g->run().results()->counts[3], g->chart_of(0).notes.size());
}

// The level of the left channel over the last `steps` steps of a run's sound.
double recent_level(const SoundRun& run, std::size_t steps) {
    const std::size_t frames = steps * 800;
    const std::size_t all = run.output.size() / 2;
    double sum = 0;
    for (std::size_t f = all - std::min(frames, all); f < all; ++f)
        sum += static_cast<double>(run.output[2 * f]) * run.output[2 * f];
    return std::sqrt(sum / static_cast<double>(frames));
}

TEST_F(PracticeTest, WithSoundTheMusicRestsAtTheNoteAndGoesOnFromThere) {
    // A pad under the whole song and a note at 1 s.
    const std::string text =
        "# Meta\ntitle Rest\n\n# Songs\n## main\ntempo 60\nlength 3\nlayer Lead\nlayer Pad\n\n"
        "# Layers\n## Lead\nsine 1 0 0.25\n\n## Pad\nsine 0 -12 3\n";
    auto g = practice_game(text, true, offline_audio);
    g->start_song(0);
    g->audio()->prepared()->wait();
    SoundRun run(*g);
    run.recording = true;
    while (run.heard() < 0.5 && run.output.size() < 48000 * 2 * 10) run.step();
    EXPECT_GT(recent_level(run, 10), 0.01);
    // Two seconds of waiting: the music stands at the note, silent.
    for (int i = 0; i < 180; ++i) run.step();
    EXPECT_NEAR(run.heard(), 1.0, 1e-4);
    EXPECT_LT(recent_level(run, 100), 1e-6);
    EXPECT_EQ(g->run().song_time(), 1.0f);
    // Pressed: it goes on from the note, and the run reaches its results.
    g->handle_key(key_of_note(*g, 0), true);
    for (int i = 0; i < 30; ++i) run.step();
    EXPECT_GT(run.heard(), 1.3);
    EXPECT_LT(run.heard(), 1.6);
    EXPECT_GT(recent_level(run, 10), 0.01);
    g->handle_key(key_of_note(*g, 0), false);
    run.to_results(10);
    ASSERT_EQ(g->menu().screen(), Screen::Results);
    EXPECT_TRUE(g->run().results()->practice);
}

TEST_F(PracticeTest, AFirstNoteAtTheStartKeepsTheMusicSilentUntilItIsPlayed) {
    const std::string text =
        "# Meta\ntitle Start\n\n# Songs\n## main\ntempo 60\nlength 2\nlayer Lead\nlayer Pad\n\n"
        "# Layers\n## Lead\nsine 0 0 0.25\n\n## Pad\nsine 0 -12 2\n";
    auto g = practice_game(text, true, offline_audio);
    g->start_song(0);
    g->audio()->prepared()->wait();
    SoundRun run(*g);
    while (!g->audio()->playing()) run.step();
    run.recording = true;
    for (int i = 0; i < 60; ++i) run.step();
    EXPECT_LT(recent_level(run, 60), 1e-6);
    EXPECT_EQ(run.heard(), 0.0);
    g->handle_key(key_of_note(*g, 0), true);
    for (int i = 0; i < 30; ++i) run.step();
    EXPECT_GT(run.heard(), 0.3);
    EXPECT_GT(recent_level(run, 10), 0.01);
}

}  // namespace
}  // namespace velorin::testing
