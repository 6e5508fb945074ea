// Whole runs through keys and steps: the lead-in, judgement, the results and
// the best score saved at once; a failed run records nothing; pause, restart
// and piano runs.
#include <gtest/gtest.h>

#include <cmath>

#include "game/audio/audio.hpp"
#include "game/piano/keyboard.hpp"
#include "game/run/effects.hpp"
#include "game/view/make_views.hpp"
#include "game_fixture.hpp"

namespace velorin::testing {
namespace {

// The lane keys of the default bindings.
constexpr Key lane_keys[] = {Key::KeyD, Key::KeyF, Key::KeyJ, Key::KeyK};

// The clock moves 1/60 s per step, and the run is played only through key events and updates, so
// input, judgement, menu and saving are checked together.
TEST_F(GameTest, APlayedRunReachesItsResultsAndSavesTheBestAtOnce) {
    auto g = game(1, true);
    g->start_song(0);
    ASSERT_EQ(g->menu().screen(), Screen::Play);
    EXPECT_NEAR(g->run().song_time(), -2.5f, 1e-6);
    const Chart chart = g->chart_of(0);
    ASSERT_EQ(chart.notes.size(), 4u);
    // The target lies half a step, about 8 ms, before the note. For a note on a whole step that is
    // midway between two clock values, so float rounding cannot move the press by a step.
    for (const ChartNote& note : chart.notes) {
        run_until(*g, note.time - 0.5f / 60);
        g->handle_key(lane_keys[note.lane], true);
        g->update();
        g->handle_key(lane_keys[note.lane], false);
    }
    // 1000 s lies far beyond the song, so the run's own end, not this limit, has to bring up the
    // results.
    run_until(*g, 1000);
    ASSERT_EQ(g->menu().screen(), Screen::Results);
    const Results& results = *g->run().results();
    EXPECT_EQ(results.title, "Short");
    // Counts are indexed by grade: Perfect, Great, Good, Miss from 0 to 3.
    EXPECT_EQ(results.counts, (std::array<std::uint32_t, 4>{4, 0, 0, 0}));
    EXPECT_EQ(results.score, 10000000u);
    EXPECT_EQ(results.rank, Rank::S);
    EXPECT_EQ(results.max_combo, 4u);
    EXPECT_TRUE(results.new_best);
    EXPECT_FALSE(results.failed);
    EXPECT_EQ(g->menu().row_count(), 3u);
    // A second SaveDir reads the file back while the results are still on screen, so the score
    // must already be on disk and not just in the game's memory.
    EXPECT_EQ(SaveDir(root_ / "save").load_scores().best("song0.track"), 10000000u);

    // Played again without a key: four misses, a lower score, no new best.
    g->activate(0);
    run_until(*g, 1000);
    ASSERT_EQ(g->menu().screen(), Screen::Results);
    EXPECT_EQ(g->run().results()->counts[3], 4u);
    EXPECT_FALSE(g->run().results()->new_best);
    // The lower score of the second run must not overwrite the stored best.
    EXPECT_EQ(SaveDir(root_ / "save").load_scores().best("song0.track"), 10000000u);
}

TEST_F(GameTest, AFailedRunEndsAtOnceAndRecordsNothing) {
    // Twenty notes a quarter second apart: fifteen misses empty the health.
    std::string text =
        "# Meta\ntitle Many\n\n# Songs\n## main\ntempo 240\nlength 40\nlayer Lead\n\n"
        "# Layers\n## Lead\n";
    // At tempo 240 a beat lasts 0.25 s, so note i starts at i / 4 s and the last one at 4.75 s.
    for (int i = 0; i < 20; ++i)
        text += "sine " + std::to_string(i) + " " + std::to_string(i) + " 1\n";
    std::vector<songs::LibrarySong> list{song("many.track", text)};
    Game g(Config::builtin(), {}, std::move(list), SaveDir(root_ / "save"));
    g.start_song(0);
    run_until(g, 1000);
    ASSERT_EQ(g.menu().screen(), Screen::Results);
    EXPECT_TRUE(g.run().results()->failed);
    EXPECT_FALSE(g.run().results()->new_best);
    // The run stops at the fifteenth miss; the five notes still to come are not counted as misses.
    EXPECT_EQ(g.run().results()->counts[3], 15u);
    // The game has a save directory here, so a missing file shows that the failed run wrote
    // nothing, not even a zero score.
    EXPECT_FALSE(fs::exists(root_ / "save" / "scores.cfg"));
}

TEST_F(GameTest, TheAutopilotPlaysARunToItsEnd) {
    std::vector<songs::LibrarySong> list{song("etude.track", [] {
        // The path is relative, so the test has to run from the directory that holds tests/. A
        // file that cannot be opened gives an empty string here, not an error.
        std::ifstream in("tests/fixtures/game/autopilot.track");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }())};
    Game g(Config::builtin(), {}, std::move(list), std::nullopt);
    g.set_autopilot(true);
    g.start_song(0);
    run_until(g, 1000);
    ASSERT_EQ(g.menu().screen(), Screen::Results);
    const Results& results = *g.run().results();
    EXPECT_FALSE(results.failed);
    EXPECT_GT(results.counts[0], 0u);
    EXPECT_GT(results.counts[3], 0u);  // the autopilot leaves a few notes
    const std::uint32_t judged =
        results.counts[0] + results.counts[1] + results.counts[2] + results.counts[3];
    // The four counts add up to the chart's size only if each note is judged once, with none
    // skipped or judged twice.
    EXPECT_EQ(judged, g.chart_of(0).notes.size());
}

TEST_F(GameTest, PauseStopsTheClockAndRestartBeginsAgain) {
    auto g = game(1);
    g->start_song(0);
    // Thirty steps are half a second, which leaves the clock at about -2 s, still inside the
    // lead-in.
    steps(*g, 30);
    const float time = g->run().song_time();
    tap(*g, Key::KeyP);
    ASSERT_EQ(g->menu().screen(), Screen::Pause);
    steps(*g, 30);
    EXPECT_FLOAT_EQ(g->run().song_time(), time);
    g->back();
    EXPECT_EQ(g->menu().screen(), Screen::Play);
    // No update runs between back and this call, so the game is paused again while the resume has
    // barely begun.
    g->press_pause();
    g->activate(1);  // Restart
    EXPECT_EQ(g->menu().screen(), Screen::Play);
    // Restart gives the whole lead-in again instead of going on from the paused time.
    EXPECT_NEAR(g->run().song_time(), -2.5f, 1e-6);
    g->press_pause();
    g->activate(3);  // Back to songs
    EXPECT_EQ(g->menu().screen(), Screen::Songs);
    // Leaving for the song list drops the session, so nothing of the run is left to resume.
    EXPECT_FALSE(g->run().session());
}

TEST_F(GameTest, TheKeyThatPausedResumesAndTheRunCountsInWithItsClockStopped) {
    auto g = game(1);
    g->start_song(0);
    steps(*g, 30);
    const float time = g->run().song_time();
    tap(*g, Key::KeyP);
    ASSERT_EQ(g->menu().screen(), Screen::Pause);
    tap(*g, Key::KeyP);
    ASSERT_EQ(g->menu().screen(), Screen::Play) << "P resumes as it paused";
    // 1.5 s of 3, 2, 1 (the step of the second tap's release counted in).
    std::vector<int> digits{play_view(*g).count_in};
    // 1.5 s are 90 steps. The tap's last step was the first of them, so the loop starts at 2 and
    // the clock must stand still up to and including step 90.
    for (int step = 2; step <= 90; ++step) {
        g->update();
        EXPECT_FLOAT_EQ(g->run().song_time(), time) << "step " << step;
        // Only changes are recorded, so a digit that is skipped or comes back would alter the
        // list.
        if (digits.back() != play_view(*g).count_in) digits.push_back(play_view(*g).count_in);
    }
    EXPECT_EQ(digits, (std::vector<int>{3, 2, 1, 0}));
    // The count is already 0 after step 90, yet the clock first moves on the step after it.
    g->update();
    EXPECT_GT(g->run().song_time(), time);
    EXPECT_EQ(play_view(*g).count_in, 0);

    // Escape is Back and Pause at once: it resumes once, and does not pause again.
    tap(*g, Key::Escape);
    ASSERT_EQ(g->menu().screen(), Screen::Pause);
    tap(*g, Key::Escape);
    EXPECT_EQ(g->menu().screen(), Screen::Play);
    // A count above 0 shows that the second Escape started a resume and its press was not also
    // taken as a new pause.
    EXPECT_GT(play_view(*g).count_in, 0);
}

TEST_F(GameTest, AHoldHeldAcrossAPauseGoesOnWhenItsKeyIsHeldAgain) {
    // The short song's first note is a one-second hold at 0 s.
    for (const bool again : {true, false}) {
        auto g = game(1);
        g->set_all_modes(SongMode::Piano);
        g->start_song(0);
        const PianoPlay* piano = g->run().session()->piano();
        ASSERT_TRUE(piano && piano->judge().notes().front().hold);
        // This finds the computer key that plays the note's piano key; Unknown would mean that the
        // note cannot be played from the keyboard.
        const Key key = key_playing(piano->judge().notes().front().key);
        ASSERT_NE(key, Key::Unknown);
        // The key goes down at the hold's start and the pause comes about 0.4 s in, well before
        // the hold's end at 1 s.
        run_until(*g, 0.0f);
        g->handle_key(key, true);
        run_until(*g, 0.4f);
        tap(*g, Key::Escape);  // P is a piano key here
        ASSERT_EQ(g->menu().screen(), Screen::Pause);
        // This release comes while the clock stands still. It must not break the hold by itself,
        // or the case that presses the key again would be a miss too.
        g->handle_key(key, false);  // let go while paused
        tap(*g, Key::Escape);
        if (again) g->handle_key(key, true);  // found again during the count-in
        // Ninety steps cover the 1.5 s count-in, during which the song clock stays near 0.4 s.
        steps(*g, 90);
        // 1.3 s is past the hold's end, so the grade is settled in both cases.
        run_until(*g, 1.3f);
        piano = g->run().session()->piano();
        const auto grade = piano->judge().grade(0);
        ASSERT_TRUE(grade.has_value());
        // With the key down again when the clock moves on, the hold survives. Without it the hold
        // counts as let go about 0.6 s early and is a miss.
        EXPECT_EQ(*grade == Grade::Miss, !again) << (again ? "held again" : "not held again");
    }
}

TEST_F(GameTest, APianoRunTakesItsKeysBeforeTheControls) {
    auto g = game(1);
    g->set_all_modes(SongMode::Piano);
    g->start_song(0);
    ASSERT_TRUE(g->run().session());
    ASSERT_TRUE(g->run().session()->is_piano());
    // KeyD is a piano key here, not lane 0; Escape still pauses.
    g->handle_key(Key::KeyD, true);
    g->update();
    const PianoPlay& piano = *g->run().session()->piano();
    int down = 0;
    // The sum runs over the whole keyboard, so it shows that one computer key presses exactly one
    // piano key, whichever that is.
    for (std::uint32_t key = 0; key < piano_keys; ++key) down += piano.down(key) ? 1 : 0;
    EXPECT_EQ(down, 1);
    // KeyD is lane 0's key in the default bindings, so this flag would be set if the lanes had
    // seen the press as well.
    EXPECT_FALSE(g->run().effects().held[0]);
    g->handle_key(Key::Escape, true);
    g->update();
    EXPECT_EQ(g->menu().screen(), Screen::Pause);
}

TEST_F(GameTest, WithSoundTheRunWaitsForItsSongThenStartsItAfterTheLeadIn) {
    std::vector<songs::LibrarySong> list{song("a.track")};
    Game g(Config::builtin(), {}, std::move(list), std::nullopt,
           [](float volume) { return std::make_unique<Audio>(SoundSystem::offline(512), volume); });
    ASSERT_TRUE(g.audio());
    g.open_songs();
    g.activate(0);
    ASSERT_EQ(g.menu().screen(), Screen::Loading);
    // No update has run since the song was chosen, so the progress has not moved yet.
    EXPECT_EQ(g.run().loading_progress(), 0.0f);
    ASSERT_TRUE(g.audio()->prepared().has_value());
    // Waiting for the render here makes the next update find it finished, so the test does not
    // depend on how fast the machine is.
    g.audio()->prepared()->wait();
    g.update();
    EXPECT_EQ(g.menu().screen(), Screen::Play);
    EXPECT_EQ(g.run().loading_progress(), 1.0f);
    // 2.5 s of lead-in are 150 steps; after 149 the clock is one step short of 0 and the music
    // must still be silent.
    steps(g, 149);
    EXPECT_FALSE(g.run().audio_started());
    g.update();  // 2.5 s of lead-in have passed
    EXPECT_TRUE(g.run().audio_started());
    EXPECT_TRUE(g.audio()->playing());
    g.press_pause();
    g.activate(3);
    // Leaving a paused run for the song list has to stop the music as well.
    EXPECT_FALSE(g.audio()->playing());
}

TEST_F(GameTest, APressIsJudgedAtTheMomentOfItsKeyNotAtTheStep) {
    // The note at 1 s; the step that sees the key runs 0.067 to 0.083 s after it.
    struct Case {
        const char* name;
        float key_time;  // when the key went down, on the song clock; none: at the step
        std::uint32_t grade;
    };
    const Case cases[] = {{"at the step", -1.0f, 1},
                          {"10 ms after the note", 1.01f, 0},
                          {"100 ms after the note", 1.1f, 2}};
    for (const Case& c : cases) {
        auto g = game(1);
        g->start_song(0);
        const ChartNote note = g->chart_of(0).notes[1];
        // The key times in the cases are absolute and only mean what their names say if this note
        // lies at 1 s.
        ASSERT_FLOAT_EQ(note.time, 1.0f);
        run_until(*g, note.time + 0.05f);
        // This is the clock the next update will reach. The loop stopped between 1.05 and 1.067 s,
        // so one more step gives 1.067 to 1.083 s.
        const float step_clock = g->run().song_time() + 1.0f / 60;
        // The lag is how long before the step the key went down. For a key at 1.01 s it is about
        // 0.06 to 0.07 s; for 1.1 s it is negative, which places the press after the step. A
        // negative key time stands for no lag.
        const float lag = c.key_time < 0 ? 0.0f : step_clock - c.key_time;
        g->handle_key(lane_keys[note.lane], true, lag);
        g->update();
        const auto& counts = g->run().session()->counts();
        EXPECT_EQ(counts[c.grade], 1u) << c.name;
        // Misses are left out of the sum because the note at 0 s was never pressed and has been
        // missed by now.
        EXPECT_EQ(counts[0] + counts[1] + counts[2], 1u) << c.name;
    }
}

TEST_F(GameTest, WithSoundARunWhoseEndPadLiesPastTheMusicReachesItsResults) {
    // Four seconds of music; the last note at 3 s is judged until 4.5 s.
    const std::string text =
        "# Meta\ntitle Short\n\n# Songs\n## main\ntempo 60\nlength 4\nlayer Lead\n\n"
        "# Layers\n## Lead\nsine 0 0 1\nsine 1 4 1\nsine 2 7 1\nsine 3 12 1\n";
    // The music ends at 4 s but the run needs 4.5 s, so a song clock that stopped with the music
    // would never get to the results.
    for (const bool piano : {false, true}) {
        std::vector<songs::LibrarySong> list{song("short.track", text)};
        Game g(Config::builtin(), {}, std::move(list), SaveDir(root_ / "save"), offline_audio);
        if (piano) g.set_all_modes(SongMode::Piano);
        g.set_autopilot(true);
        g.start_song(0);
        ASSERT_TRUE(g.audio()->prepared().has_value());
        g.audio()->prepared()->wait();
        SoundRun run(g);
        run.to_results(20);
        ASSERT_EQ(g.menu().screen(), Screen::Results) << (piano ? "piano" : "lanes");
        EXPECT_FALSE(g.run().results()->failed);
        // Each mode keeps its own best. Both passes share one save directory, so the piano pass
        // must look under its own name or the lanes score would satisfy the check.
        EXPECT_GT(
            SaveDir(root_ / "save").load_scores().best(piano ? "short.track#piano" : "short.track"),
            0u);
    }
}

TEST_F(GameTest, ARunWhoseMusicCannotPlayGoesBackToTheSongListSayingWhy) {
    // A song file gone since it was listed, and one whose sample is not there
    // (its chart needs no sample: only the render finds out).
    const std::string with_sample =
        "# Meta\ntitle Sampled\n\n# Songs\n## main\ntempo 60\nlength 3\nlayer Lead\nlayer Clip\n\n"
        "# Sounds\n## clip\nsample \"/nonexistent/clip.wav\"\n\n"
        "# Layers\n## Lead\nsine 0 0 1\nsine 1 4 1\n## Clip\nclip 0 0 2\n";
    struct Case {
        const char* name;
        std::string text;
        bool remove;
        const char* says;
    };
    const Case cases[] = {
        {"gone.track", short_song, true, "Could not play "},
        {"sampled.track", with_sample, false, "Could not play Sampled: "},
    };
    for (const Case& c : cases) {
        std::vector<songs::LibrarySong> list{song(c.name, c.text)};
        Game g(Config::builtin(), {}, std::move(list), std::nullopt, offline_audio);
        // The file is deleted only after the song was listed and the game made, so the loss shows
        // up when the song is started.
        if (c.remove) fs::remove(root_ / "music" / c.name);
        ::testing::internal::CaptureStderr();
        g.open_songs();
        g.activate(0);
        // There may be nothing to wait for if the song could not be prepared at all, hence the
        // check.
        if (g.audio()->prepared()) g.audio()->prepared()->wait();
        SoundRun run(g);
        // The step limit turns a run that never gives up into a failed check below instead of an
        // endless loop.
        for (int i = 0; i < 600 && g.menu().screen() != Screen::Songs; ++i) run.step();
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(g.menu().screen(), Screen::Songs) << c.name;
        EXPECT_FALSE(g.audio()->playing()) << c.name;
        const std::vector<std::string> notices = g.take_notices();
        // One failure gives one notice, and taking the notices empties the list, so the second
        // call below finds none.
        ASSERT_EQ(notices.size(), 1u) << c.name;
        EXPECT_TRUE(notices[0].starts_with(c.says)) << notices[0];
        EXPECT_TRUE(g.take_notices().empty());
    }
}

TEST_F(GameTest, AFinishedRunsMusicPlaysOnUnderTheResultsAFailedRunsStops) {
    // Twenty notes a quarter second apart; the song plays on for 16 s.
    std::string text =
        "# Meta\ntitle Many\n\n# Songs\n## main\ntempo 240\nlength 64\nlayer Lead\n"
        "layer Pad\n\n# Layers\n## Pad\nsine 56 0 8\n\n## Lead\n";
    // The Lead notes end at about 5 s, while the Pad note at beat 56 starts at 14 s and sounds
    // until 16 s.
    for (int i = 0; i < 20; ++i)
        text += "sine " + std::to_string(i) + " " + std::to_string(i % 12) + " 1\n";
    for (const bool fail : {false, true}) {
        std::vector<songs::LibrarySong> list{song("many.track", text)};
        Game g(Config::builtin(), {}, std::move(list), std::nullopt, offline_audio);
        // Without the autopilot no key is pressed, so the misses pile up until the run fails.
        g.set_autopilot(!fail);
        g.start_song(0);
        g.audio()->prepared()->wait();
        SoundRun run(g);
        run.to_results(12);
        ASSERT_EQ(g.menu().screen(), Screen::Results);
        ASSERT_EQ(g.run().results()->failed, fail);
        // This is checked as soon as the results appear: failing has already cut the music,
        // finishing has not.
        EXPECT_EQ(g.audio()->playing(), !fail);
        // The song's last note, at 14 s, still sounds under the results.
        const double before = run.heard();
        while (run.heard() < 14.5 && g.audio()->playing()) run.step();
        // The loop above also ends when the music stops, so a failed run falls through it at once
        // and has no position to check.
        if (!fail) {
            EXPECT_GE(run.heard(), 14.5);
            EXPECT_GT(before, 4.0);
        }
        g.back();  // to the song list: the music stops
        EXPECT_FALSE(g.audio()->playing());
    }
}

TEST_F(GameTest, APositiveNoteOffsetJudgesAPressThatLateAfterTheSoundPerfect) {
    Settings settings = Settings::defaults();
    settings.note_offset_ms = 100;
    // The settings are saved before the game is made, since the save directory is the only way
    // this test hands it the offset.
    SaveDir(root_ / "save").save_settings(settings);
    std::vector<songs::LibrarySong> list{song("a.track")};
    Game g(Config::builtin(), {}, std::move(list), SaveDir(root_ / "save"), offline_audio);
    g.start_song(0);
    g.audio()->prepared()->wait();
    const ChartNote note = g.chart_of(0).notes[1];
    SoundRun run(g);
    // The note sounds when the song's position reaches its time; the key goes
    // down 100 ms after that.
    for (int i = 0; i < 600 && !(g.audio()->playing() && run.heard() >= note.time + 0.1); ++i)
        run.step();
    ASSERT_TRUE(g.audio()->playing());
    // Without the offset a press 100 ms late would be Good; the 100 ms offset cancels the delay
    // and makes it Perfect.
    g.handle_key(lane_keys[note.lane], true);
    run.step();
    EXPECT_EQ(g.run().session()->counts()[0], 1u);
}

TEST(Effects, BurstsByGradeAndAgesAway) {
    Effects effects;
    effects.burst(1, Grade::Perfect);
    EXPECT_EQ(effects.sparks.size(), 26u);
    EXPECT_EQ(effects.lane_flash[1], 1.0f);
    EXPECT_EQ(effects.strike_flash, 1.0f);
    for (const Spark& spark : effects.sparks) {
        EXPECT_LE(spark.vy, 0.0f);  // upwards
        EXPECT_GE(spark.life, 0.35f);
        EXPECT_LT(spark.life, 0.7f);
    }
    // A burst has to move the seed on, or the next one would scatter its sparks in the same
    // pattern.
    EXPECT_NE(effects.seed, Effects::fresh_seed);

    Effects miss;
    miss.burst(2, Grade::Miss);
    EXPECT_TRUE(miss.sparks.empty());
    EXPECT_EQ(miss.strike_flash, 0.0f);
    EXPECT_EQ(miss.lane_flash[2], 1.0f);
    EXPECT_EQ(miss.judgment, Grade::Miss);
    EXPECT_FLOAT_EQ(miss.judgment_alpha(), 0.0f);  // fades in from age 0
    miss.update(0.06f);
    EXPECT_FLOAT_EQ(miss.judgment_alpha(), 1.0f);
    // Forty steps are 0.667 s; with the 0.06 s above the popup's age is about 0.727 s, just past
    // its 0.7 s.
    for (int i = 0; i < 40; ++i) miss.update(1.0f / 60);
    EXPECT_FALSE(miss.judgment.has_value());  // gone after 0.7 s
    EXPECT_EQ(miss.lane_flash[2], 0.0f);

    // Sixty steps are one second, longer than the longest spark life of under 0.7 s.
    for (int i = 0; i < 60; ++i) effects.update(1.0f / 60);
    EXPECT_TRUE(effects.sparks.empty());
}

}  // namespace
}  // namespace velorin::testing
