// Practice runs chosen on the songs screen's practice panel: the panel's rows
// and the choices it keeps per song, a part of the song from one bar to
// another (only its notes judged, the music from the first bar's sample), a
// loop of passes with their tally, no failing, and never a best score.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>

#include "audio/player/song_player.hpp"
#include "controls/presets.hpp"
#include "game_fixture.hpp"

namespace velorin::testing {
namespace {

// Sixteen bars of 4/4 at 120 bpm (two seconds a bar), a note on every beat
// whose pitch climbs through the bar, so that the notes spread over the lanes.
std::string bars_song() {
    std::string text =
        "# Meta\ntitle Bars\n\n# Songs\n## main\ntempo 120\nlength 64\nlayer Lead\n\n"
        "# Layers\n## Lead\n";
    for (int beat = 0; beat < 64; ++beat) text += fmt::format("sine {} {} 0.25\n", beat, beat % 8);
    return text;
}

struct Choices {
    int speed = 100;
    std::uint32_t from = 1;
    std::uint32_t to = 16;
    bool loop = false;
    bool no_fail = false;
};

std::uint32_t total(const Results& results) {
    return results.counts[0] + results.counts[1] + results.counts[2] + results.counts[3];
}

class PracticeRunTest : public GameTest {
  protected:
    std::unique_ptr<Game> bars_game(const AudioOpener& open_audio = {}) {
        std::vector<songs::LibrarySong> list{song("bars.track", bars_song()), song("short.track")};
        auto g = std::make_unique<Game>(Config::builtin(), std::vector<Character>{},
                                        std::move(list), SaveDir(root_ / "save"), open_audio);
        g->open_songs();
        return g;
    }

    // Chooses on the panel with the keys, from its defaults (100 %, bars 1 to
    // 16, loop and no fail off), and leaves the cursor on Start.
    static void choose(Game& g, const Choices& c) {
        tap(g, Key::Tab);
        ASSERT_TRUE(g.practice_panel().is_open());
        const auto press = [&](Key key, int times) {
            for (int i = 0; i < times; ++i) tap(g, key);
        };
        press(c.speed < 100 ? Key::ArrowLeft : Key::ArrowRight, std::abs(c.speed - 100) / 5);
        tap(g, Key::ArrowDown);
        press(Key::ArrowRight, static_cast<int>(c.from) - 1);
        tap(g, Key::ArrowDown);
        press(Key::ArrowLeft, 16 - static_cast<int>(c.to));
        tap(g, Key::ArrowDown);
        if (c.loop) tap(g, Key::ArrowRight);
        tap(g, Key::ArrowDown);
        if (c.no_fail) tap(g, Key::ArrowRight);
        tap(g, Key::ArrowDown);
        // A piano song's Wait for keys row comes before Start.
        if (g.practice_panel().row() == PracticeRow::WaitForKeys) tap(g, Key::ArrowDown);
        ASSERT_EQ(g.practice_panel().row(), PracticeRow::Start);
    }

    static void start(Game& g, const Choices& c) {
        choose(g, c);
        tap(g, Key::Enter);
        ASSERT_TRUE(g.run().session());
        g.show(Screen::Play, 0, 0);
    }

    static std::vector<float> note_times(const Game& g) {
        std::vector<float> times;
        for (const ChartNote& note : g.run().session()->lanes()->notes())
            times.push_back(note.time);
        return times;
    }
};

TEST_F(PracticeRunTest, ThePanelShowsTheSongsChoicesAndKeepsThemPerSong) {
    auto g = bars_game();
    choose(*g, {.speed = 75, .from = 9, .to = 12, .loop = true});
    const PracticePanel& panel = g->practice_panel();
    EXPECT_EQ(panel.rows().size(), 6u);  // lanes: no Wait for keys row
    EXPECT_EQ(panel.value(PracticeRow::Speed, false), "75%");
    // Bar 9 begins 16 s into the song, 21.3 s at 75 %.
    EXPECT_EQ(panel.value(PracticeRow::FromBar, false), "bar 9 (0:21)");
    EXPECT_EQ(panel.value(PracticeRow::ToBar, false), "bar 12 (0:29)");
    EXPECT_EQ(panel.value(PracticeRow::Loop, false), "on");
    EXPECT_EQ(panel.value(PracticeRow::NoFail, false), "off");

    // The To bar never goes before the From bar, nor the speed out of its range.
    tap(*g, Key::ArrowUp);
    tap(*g, Key::ArrowUp);
    tap(*g, Key::ArrowUp);
    ASSERT_EQ(panel.row(), PracticeRow::ToBar);
    for (int i = 0; i < 10; ++i) tap(*g, Key::ArrowLeft);
    EXPECT_EQ(panel.choice().last_bar(16), 9u);
    tap(*g, Key::ArrowUp);
    tap(*g, Key::ArrowRight);
    EXPECT_EQ(panel.choice().from_bar, 10u);
    EXPECT_EQ(panel.choice().last_bar(16), 10u);
    tap(*g, Key::ArrowUp);
    for (int i = 0; i < 30; ++i) tap(*g, Key::ArrowLeft);
    EXPECT_EQ(panel.choice().speed_percent, 50);

    // Back closes it; the song keeps its choices, another song has its own.
    tap(*g, Key::Escape);
    EXPECT_FALSE(panel.is_open());
    EXPECT_EQ(g->menu().screen(), Screen::Songs);
    tap(*g, Key::ArrowDown);
    tap(*g, Key::Tab);
    EXPECT_EQ(panel.choice().speed_percent, 100);
    tap(*g, Key::Tab);  // Tab closes it too
    EXPECT_FALSE(panel.is_open());
    tap(*g, Key::ArrowUp);
    tap(*g, Key::Tab);
    EXPECT_EQ(panel.choice().speed_percent, 50);
    EXPECT_EQ(panel.choice().from_bar, 10u);
    EXPECT_TRUE(panel.choice().loop);

    // A gamepad's Y opens it as well.
    bool north = false;
    const Bindings bindings = default_bindings();  // the sources live in it
    for (const ButtonSource& source : bindings.sources(Action::Practice)) {
        if (const auto* pad = std::get_if<GamepadSource>(&source))
            north = north || pad->button == GamepadButton::North;
    }
    EXPECT_TRUE(north);
}

TEST_F(PracticeRunTest, APianoSongHasTheWaitForKeysRowWhichIsTheSetting) {
    auto g = bars_game();
    g->set_all_modes(SongMode::Piano);
    tap(*g, Key::Tab);
    const PracticePanel& panel = g->practice_panel();
    ASSERT_EQ(panel.rows().size(), 7u);
    EXPECT_EQ(panel.rows()[5], PracticeRow::WaitForKeys);
    for (int i = 0; i < 5; ++i) tap(*g, Key::ArrowDown);
    EXPECT_FALSE(g->menu().settings().wait_for_keys);
    tap(*g, Key::Enter);
    EXPECT_TRUE(g->menu().settings().wait_for_keys);
    EXPECT_TRUE(SaveDir(root_ / "save").load_settings().wait_for_keys);
    tap(*g, Key::ArrowDown);
    tap(*g, Key::Enter);
    ASSERT_TRUE(g->run().session());
    EXPECT_TRUE(g->run().practice());
}

TEST_F(PracticeRunTest, ABarRangeJudgesOnlyItsNotesAndStartsTheMusicOnItsFirstBar) {
    auto g = bars_game(offline_audio);
    g->set_autopilot(true);
    start(*g, {.from = 9, .to = 12});
    const std::vector<float> times = note_times(*g);
    // Beats 32 to 47: sixteen notes from 16 s to 23.5 s.
    ASSERT_EQ(times.size(), 16u);
    EXPECT_FLOAT_EQ(times.front(), 16.0f);
    EXPECT_FLOAT_EQ(times.back(), 23.5f);
    // The lead-in counts towards bar 9.
    EXPECT_NEAR(g->run().song_time(), 16.0f - g->run().lead_in(), 1e-4);

    g->audio()->prepared()->wait();
    SoundRun run(*g);
    while (!g->audio()->playing()) run.step();
    // The mix starts on bar 9's frame, before a sample of it is mixed.
    const auto mix = g->audio()->player().mix_control();
    ASSERT_TRUE(mix);
    EXPECT_EQ(mix->position(), 16u * 44100u);
    run.recording = true;
    run.to_results(20);
    ASSERT_EQ(g->menu().screen(), Screen::Results);
    const Results& results = *g->run().results();
    // The autopilot strikes or misses each of them, no other note.
    EXPECT_EQ(total(results), 16u);
    EXPECT_TRUE(results.practice);
    EXPECT_EQ(results.practice_text, "100%  bars 9-12");
    // It ended after bar 12 and its end pad, not at the end of the song.
    EXPECT_LT(run.output.size() / 2, static_cast<std::size_t>(48000 * (8 + 4)));
    // The music stopped with bar 12: nothing sounds past 24 s of song.
    EXPECT_LE(g->audio()->position(24.0f), 24.05f);
}

TEST_F(PracticeRunTest, PianoRunsPlayTheBarsAndLoopsToo) {
    auto g = bars_game();
    g->set_all_modes(SongMode::Piano);
    g->set_autopilot(true);
    start(*g, {.speed = 50, .from = 9, .to = 10, .loop = true});
    const PianoJudge& judge = g->run().session()->piano()->judge();
    // Bars 9 and 10 at half speed: 32 s to 40 s, then the next pass 12 s later.
    ASSERT_EQ(judge.notes().size(), 16u);
    EXPECT_FLOAT_EQ(judge.notes().front().start, 32.0f);
    EXPECT_FLOAT_EQ(judge.notes()[8].start, 44.0f);
    run_until(*g, 57.0f);
    EXPECT_EQ(g->run().loop_pass(), 3u);
    tap(*g, Key::Escape);
    ASSERT_EQ(g->menu().screen(), Screen::Results);
    // Two passes and the third's first notes.
    const std::uint32_t judged = total(*g->run().results());
    EXPECT_GE(judged, 16u);
    EXPECT_LE(judged, 18u);
    EXPECT_EQ(g->run().results()->loops, 3u);
}

TEST_F(PracticeRunTest, ALoopOfThreePassesCountsThreeTimesItsNotes) {
    auto g = bars_game();
    g->set_autopilot(true);
    start(*g, {.from = 9, .to = 10, .loop = true});
    ASSERT_TRUE(g->run().plan());
    const PracticePlan plan = *g->run().plan();
    // Two bars and a bar of count-in: six seconds from pass to pass.
    EXPECT_DOUBLE_EQ(plan.pass_length(), 6.0);
    EXPECT_EQ(plan.clicks, 4u);
    EXPECT_EQ(g->run().loop_pass(), 1u);
    // The end of the third pass's bars, in the count-in of the fourth.
    const double third_end = plan.to_seconds + plan.pass_offset(2);
    run_until(*g, static_cast<float>(plan.from_seconds + plan.pass_offset(1)) + 0.1f);
    EXPECT_EQ(g->run().loop_pass(), 2u);
    run_until(*g, static_cast<float>(third_end) + 0.5f);
    EXPECT_EQ(g->run().loop_pass(), 3u);
    ASSERT_EQ(g->menu().screen(), Screen::Play);
    // Escape ends the practice with the results of every pass.
    tap(*g, Key::Escape);
    ASSERT_EQ(g->menu().screen(), Screen::Results);
    const Results& results = *g->run().results();
    EXPECT_EQ(total(results), 24u);
    EXPECT_EQ(results.loops, 3u);
    // The pass in progress was judged as it went: its judged notes are in.
    EXPECT_EQ(g->run().session()->lanes()->notes().size(), 24u);
    EXPECT_FALSE(results.new_best);
}

TEST_F(PracticeRunTest, NoFailSurvivesThirtyMisses) {
    for (const bool no_fail : {true, false}) {
        auto g = bars_game();
        start(*g, {.no_fail = no_fail});
        run_until(*g, 1000.0f);
        ASSERT_EQ(g->menu().screen(), Screen::Results) << no_fail;
        const Results& results = *g->run().results();
        EXPECT_EQ(results.failed, !no_fail);
        if (no_fail) {
            EXPECT_EQ(results.counts[3], 64u);
            EXPECT_EQ(results.practice_text, "100%  no fail");
        } else {
            // Health ends a plain run long before thirty misses.
            EXPECT_LT(results.counts[3], 30u);
        }
    }
}

TEST_F(PracticeRunTest, NoPracticeRunIsSavedAsABest) {
    for (const Choices& c :
         {Choices{.speed = 95}, Choices{.from = 2}, Choices{.to = 15}, Choices{.no_fail = true}}) {
        auto g = bars_game();
        g->set_autopilot(true);
        start(*g, c);
        run_until(*g, 1000.0f);
        ASSERT_EQ(g->menu().screen(), Screen::Results);
        EXPECT_TRUE(g->run().results()->practice);
        EXPECT_FALSE(g->run().results()->new_best);
        EXPECT_EQ(SaveDir(root_ / "save").load_scores().best("bars.track"), std::nullopt);
    }
    // The panel left at its defaults plays as written, and saves.
    auto g = bars_game();
    g->set_autopilot(true);
    start(*g, {});
    EXPECT_FALSE(g->run().practising());
    run_until(*g, 1000.0f);
    EXPECT_TRUE(g->run().results()->new_best);
    EXPECT_EQ(SaveDir(root_ / "save").load_scores().best("bars.track"), g->run().results()->score);
}

TEST_F(PracticeRunTest, TheChartFollowsTheSpeedAndRestartsKeepTheChoices) {
    auto plain = bars_game();
    plain->start_song(0);
    const std::vector<float> at_full = note_times(*plain);
    auto g = bars_game();
    start(*g, {.speed = 75});
    const std::vector<float> slowed = note_times(*g);
    ASSERT_EQ(slowed.size(), at_full.size());
    for (std::size_t i = 0; i < slowed.size(); ++i)
        EXPECT_NEAR(slowed[i], at_full[i] / 0.75f, 1e-4f) << i;
    EXPECT_EQ(g->run().practice_text(), "75%");
    // Restarted from the pause menu, it plays at 75 % again.
    g->restart();
    g->show(Screen::Play, 0, 0);
    EXPECT_NEAR(note_times(*g).back(), at_full.back() / 0.75f, 1e-4f);
    // Enter on the list plays the song as written.
    g->open_songs();
    tap(*g, Key::Enter);
    EXPECT_FALSE(g->run().practising());
}

}  // namespace
}  // namespace velorin::testing
