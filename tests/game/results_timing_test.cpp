// A run's timing in its results and the accuracy saved with a new best:
// presses at known distances from their notes give the results' errors and
// accuracy; accuracy.cfg keeps the accuracy beside scores.cfg, whose lines
// stay as older versions write and read them.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "game/judge/accuracy.hpp"
#include "game_fixture.hpp"
#include "store/scores.hpp"

namespace velorin::testing {
namespace {

void run_until(Game& game, float time) {
    for (int i = 0;
         i < 100000 && game.menu().screen() == Screen::Play && game.run().song_time() < time; ++i)
        game.update();
}

std::string text_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

constexpr Key lane_keys[] = {Key::KeyD, Key::KeyF, Key::KeyJ, Key::KeyK};
constexpr float step = 1.0f / 60.0f;

class ResultsTiming : public GameTest {
  protected:
    // Plays the short song's four notes with the key of note i going down
    // `offsets[i]` seconds after it (none: left unplayed). The key's lag, the
    // time before the coming step, puts the press exactly there.
    static void play(Game& game, const std::array<std::optional<float>, 4>& offsets) {
        game.start_song(0);
        const Chart chart = game.chart_of(0);
        for (std::size_t i = 0; i < chart.notes.size(); ++i) {
            if (!offsets[i]) continue;
            const float press = chart.notes[i].time + *offsets[i];
            run_until(game, press);
            const float lag = game.run().song_time() + step - press;
            game.handle_key(lane_keys[chart.notes[i].lane], true, lag);
            game.update();
            game.handle_key(lane_keys[chart.notes[i].lane], false);
        }
        run_until(game, 1000);
    }
};

TEST_F(ResultsTiming, ResultsTellTheAccuracyAndTheHitsTiming) {
    auto g = game(1, true);
    // Great early, Perfect late, Good late, and a miss.
    play(*g, {-0.06f, 0.03f, 0.12f, std::nullopt});
    ASSERT_EQ(g->menu().screen(), Screen::Results);
    const Results& results = *g->run().results();
    EXPECT_EQ(results.counts, (std::array<std::uint32_t, 4>{1, 1, 1, 1}));
    ASSERT_TRUE(results.accuracy);
    EXPECT_NEAR(*results.accuracy, (100.0 + 70.0 + 40.0) / 4.0, 1e-9);

    const TimingSummary& timing = results.timing;
    EXPECT_EQ(timing.hits, 3u) << "the miss has no timing";
    EXPECT_NEAR(timing.mean_ms, (-60.0 + 30.0 + 120.0) / 3.0, 0.1);
    const double mean = 30.0;
    const double spread = std::sqrt((90.0 * 90.0 + 0.0 + 90.0 * 90.0) / 3.0);
    EXPECT_NEAR(timing.spread_ms, spread, 0.1) << "around the mean of " << mean;
    Histogram expected{};
    expected[8] = 1;   // -60 ms
    expected[17] = 1;  // +30 ms
    expected[26] = 1;  // +120 ms
    EXPECT_EQ(timing.histogram, expected);
}

TEST_F(ResultsTiming, ANewBestSavesItsAccuracyBesideTheUnchangedScoresFile) {
    auto g = game(1, true);
    play(*g, {0.0f, 0.06f, 0.0f, std::nullopt});
    const Results first = *g->run().results();
    ASSERT_TRUE(first.new_best);
    const fs::path save = root_ / "save";
    // scores.cfg holds the line an older version writes, and reads it back.
    EXPECT_EQ(text_of(save / "scores.cfg"), std::to_string(first.score) + " song0.track\n");
    EXPECT_EQ(Scores::parse(text_of(save / "scores.cfg")).best("song0.track"), first.score);
    // 100 + 70 + 100 + 0 over four notes.
    EXPECT_EQ(text_of(save / "accuracy.cfg"),
              "67.50 " + std::to_string(first.score) + " song0.track\n");
    EXPECT_EQ(SaveDir(save).load_accuracies().of("song0.track", first.score), 67.5);

    // A worse run keeps both; a better one replaces both.
    play(*g, {0.1f, std::nullopt, std::nullopt, std::nullopt});
    EXPECT_FALSE(g->run().results()->new_best);
    EXPECT_EQ(SaveDir(save).load_accuracies().of("song0.track", first.score), 67.5);
    play(*g, {0.0f, 0.0f, 0.0f, 0.0f});
    const Results best = *g->run().results();
    ASSERT_TRUE(best.new_best);
    EXPECT_EQ(text_of(save / "accuracy.cfg"),
              "100.00 " + std::to_string(best.score) + " song0.track\n");

    // A later start reads both back.
    auto again = game(1, true);
    EXPECT_EQ(again->library().scores().best("song0.track"), best.score);
    EXPECT_EQ(again->library().accuracies().of("song0.track", best.score), 100.0);
}

TEST_F(ResultsTiming, AnOldSaveFolderReadsUnchanged) {
    const fs::path save = root_ / "save";
    put(save / "scores.cfg", "5000000 song0.track\n1234 song1.track#piano\n");
    auto g = game(1, true);
    EXPECT_EQ(g->library().scores().best("song0.track"), 5000000u);
    EXPECT_EQ(g->library().scores().best("song1.track#piano"), 1234u);
    EXPECT_FALSE(g->library().accuracies().of("song0.track", 5000000u));
    EXPECT_FALSE(fs::exists(save / "accuracy.cfg")) << "loading writes nothing";

    // A best an older version set after this one saved an accuracy: the
    // accuracy belongs to another score and is not taken for this one's.
    put(save / "accuracy.cfg", "88.00 4000000 song0.track\n");
    auto later = game(1, true);
    EXPECT_FALSE(later->library().accuracies().of("song0.track", 5000000u));
}

}  // namespace
}  // namespace velorin::testing
