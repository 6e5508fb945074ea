// Note speed: its steps on the settings screen, the fall time a run is drawn
// with (lanes and piano), the lead-in that grows with it so the first notes
// come in from the track's far end, and a speed chosen while paused, which
// shows from the resume on.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/audio/audio.hpp"
#include "game/view/make_views.hpp"
#include "game_fixture.hpp"

namespace velorin::testing {
namespace {

class NoteSpeed : public GameTest {
  protected:
    // A saving game whose settings file holds `lines`.
    std::unique_ptr<Game> with_settings(const std::string& lines) {
        fs::remove_all(root_ / "save");
        if (!lines.empty()) put("save/settings.cfg", lines);
        return game(1, true);
    }
    std::string saved() const {
        std::ifstream file(root_ / "save" / "settings.cfg");
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
};

TEST_F(NoteSpeed, StepsATenthOfASecondFromTheConfiguredFallTimeWithin0_5To3) {
    const struct {
        const char* lines;
        int direction;
        int presses;
        float shown;
        const char* saved;
    } cases[] = {
        {"", +1, 1, 1.8f, "note_speed 1.8"},  // from the configured 1.7
        {"", -1, 2, 1.5f, "note_speed 1.5"},
        {"note_speed 2.9\n", +1, 3, 3.0f, "note_speed 3.0"},
        {"note_speed 0.6\n", -1, 3, 0.5f, "note_speed 0.5"},
    };
    for (const auto& c : cases) {
        auto g = with_settings(c.lines);
        EXPECT_FLOAT_EQ(g->menu().note_speed(), *c.lines ? std::stof(c.lines + 11) : 1.7f);
        for (int i = 0; i < c.presses; ++i) g->adjust_setting(Setting::NoteSpeed, c.direction);
        EXPECT_FLOAT_EQ(g->menu().note_speed(), c.shown) << c.saved;
        EXPECT_FLOAT_EQ(settings_view(*g).note_speed, c.shown) << c.saved;
        EXPECT_NE(saved().find(std::string(c.saved) + "\n"), std::string::npos) << saved();
    }
}

TEST_F(NoteSpeed, ARunFallsAtItsSpeedAfterALeadInLongEnoughForTheFirstNotes) {
    const struct {
        const char* lines;
        float fall;
        float lead_in;
    } cases[] = {
        {"", 1.7f, 2.5f},
        {"note_speed 0.5\n", 0.5f, 2.5f},
        {"note_speed 2.5\n", 2.5f, 2.5f},
        {"note_speed 3.0\n", 3.0f, 3.0f},
    };
    for (const bool piano : {false, true}) {
        for (const auto& c : cases) {
            auto g = with_settings(c.lines);
            if (piano) g->set_all_modes(SongMode::Piano);
            g->start_song(0);
            ASSERT_TRUE(g->run().session());
            ASSERT_EQ(g->run().session()->is_piano(), piano);
            EXPECT_FLOAT_EQ(g->run().fall_time(), c.fall) << c.lines;
            EXPECT_FLOAT_EQ(play_view(*g).fall_time, c.fall) << c.lines;
            EXPECT_FLOAT_EQ(g->run().lead_in(), c.lead_in) << c.lines;
            EXPECT_NEAR(g->run().song_time(), -c.lead_in, 1e-6) << c.lines;
            // No note is already on its way when the run starts: the first,
            // at 0 s, is at most at the track's far end.
            const float first = g->chart_of(0).notes.front().time;
            EXPECT_GE(first - g->run().song_time(), c.fall - 1e-5f) << c.lines;
        }
    }
}

TEST_F(NoteSpeed, WithSoundTheSongStartsWhenTheLongerLeadInIsOver) {
    put("save/settings.cfg", "note_speed 3.0\n");
    std::vector<songs::LibrarySong> list{song("a.track")};
    Game g(Config::builtin(), {}, std::move(list), SaveDir(root_ / "save"),
           [](float volume) { return std::make_unique<Audio>(SoundSystem::offline(512), volume); });
    g.open_songs();
    g.activate(0);
    ASSERT_TRUE(g.audio()->prepared().has_value());
    g.audio()->prepared()->wait();
    g.update();
    ASSERT_EQ(g.menu().screen(), Screen::Play);
    steps(g, 179);
    EXPECT_FALSE(g.run().audio_started());
    g.update();  // 3 s
    EXPECT_TRUE(g.run().audio_started());
    EXPECT_NEAR(g.run().song_time(), 0.0, 1e-4);
}

TEST_F(NoteSpeed, ASpeedChosenWhilePausedShowsFromTheResume) {
    auto g = with_settings("");
    g->start_song(0);
    steps(*g, 200);
    const float paused_at = g->run().song_time();
    tap(*g, Key::Escape);
    ASSERT_EQ(g->menu().screen(), Screen::Pause);
    g->activate(2);  // Settings
    ASSERT_EQ(g->menu().screen(), Screen::Settings);
    for (int i = 0; i < 12; ++i) g->adjust_setting(Setting::NoteSpeed, +1);
    EXPECT_FLOAT_EQ(g->menu().note_speed(), 2.9f);
    EXPECT_FLOAT_EQ(g->run().fall_time(), 1.7f) << "the paused picture stays as it was";
    g->back();
    ASSERT_EQ(g->menu().screen(), Screen::Pause);
    g->back();  // resumes
    ASSERT_EQ(g->menu().screen(), Screen::Play);
    EXPECT_FLOAT_EQ(g->run().fall_time(), 2.9f);
    EXPECT_FLOAT_EQ(play_view(*g).fall_time, 2.9f);
    // The lead-in was spent: the song goes on from where it paused.
    EXPECT_FLOAT_EQ(g->run().lead_in(), 2.5f);
    EXPECT_NEAR(g->run().song_time(), paused_at, 1e-4);
}

}  // namespace
}  // namespace velorin::testing
