// The calibration screen in the game, driven by its keys: the settings row
// opens it, Space, the lane keys and the tap entry for other inputs tap,
// "Use" writes the offset of the part measured into the saved settings, and
// a refused try keeps the old value.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "game/calibration/metronome.hpp"
#include "game_fixture.hpp"

namespace velorin::testing {
namespace {

class CalibrationScreen : public GameTest {
  protected:
    // A game with a save folder on the calibration screen, opened from the
    // settings' row.
    std::unique_ptr<Game> calibrating() {
        auto g = game(1, true);
        g->activate(1);  // title: Settings
        g->activate(static_cast<std::size_t>(Setting::CalibrateOffset));
        EXPECT_EQ(g->menu().screen(), Screen::Calibration);
        return g;
    }

    // Holds a key down for one step.
    static void press(Game& g, Key key) {
        g.handle_key(key, true);
        g.update();
        g.handle_key(key, false);
    }

    // Starts a try with Enter and taps with `tap` (a key down with its lag,
    // let go after the step) `late_ms[i]` after each click to tap; then steps
    // until the summary shows.
    static void tap_try(Game& g, const std::vector<double>& late_ms,
                        const std::function<void(Game&, float)>& tap) {
        press(g, Key::Enter);
        ASSERT_EQ(g.calibration().phase(), CalibrationPhase::running);
        std::size_t next = 0;
        for (int step = 1; step < 60 * 30 && g.calibration().phase() == CalibrationPhase::running;
             ++step) {
            const double coming = -Calibration::lead_in_seconds + step * step_seconds;
            const double at = next < late_ms.size()
                                  ? metronome::click_time(metronome::count_in_clicks + next) +
                                        late_ms[next] / 1000
                                  : 1e9;
            if (at <= coming) {
                tap(g, static_cast<float>(coming - at));
                ++next;
            }
            g.update();
            for (Key key : {Key::Space, Key::KeyD, Key::KeyK}) g.handle_key(key, false);
        }
        ASSERT_EQ(g.calibration().phase(), CalibrationPhase::done);
        ASSERT_EQ(next, late_ms.size());
    }

    static void key_tap(Game& g, float lag, Key key) { g.handle_key(key, true, lag); }

    // Steps through the summary's settling, then Enter on the first row.
    static void use(Game& g) {
        steps(g, 61);
        ASSERT_EQ(g.calibration().rows().front(), CalibrationRow::use);
        press(g, Key::Enter);
    }

    Settings saved() const { return SaveDir(root_ / "save").load_settings(); }
};

TEST_F(CalibrationScreen, OpensFromItsSettingsRowAndGoesBackThere) {
    auto g = calibrating();
    EXPECT_EQ(g->menu().row_count(), 3u);
    EXPECT_EQ(g->menu().cursor(), 0u);
    EXPECT_EQ(g->calibration().phase(), CalibrationPhase::ready);
    press(*g, Key::Escape);
    EXPECT_EQ(g->menu().screen(), Screen::Settings);
    EXPECT_EQ(g->menu().cursor(), static_cast<std::size_t>(Setting::CalibrateOffset));
    press(*g, Key::Enter);
    ASSERT_EQ(g->menu().screen(), Screen::Calibration);
    g->activate(2);  // Back
    EXPECT_EQ(g->menu().screen(), Screen::Settings);
    press(*g, Key::Escape);
    EXPECT_EQ(g->menu().screen(), Screen::Title) << "the settings' own Back";
}

TEST_F(CalibrationScreen, LateTapsSetAPositiveNoteOffsetAndSaveIt) {
    auto g = calibrating();
    // Space, a lane key and the entry for other inputs, in turn.
    int taps = 0;
    tap_try(*g, std::vector<double>(24, 35.0), [&](Game& game, float lag) {
        switch (taps++ % 3) {
            case 0:
                return key_tap(game, lag, Key::Space);
            case 1:
                return key_tap(game, lag, Key::KeyD);
            default:
                return game.calibration_tap(lag);
        }
    });
    EXPECT_EQ(g->calibration().summary().taps, 24u);
    EXPECT_NEAR(g->calibration().summary().median_ms, 35.0, 0.01);
    EXPECT_EQ(g->menu().row_count(), 3u);
    use(*g);
    EXPECT_EQ(g->menu().settings().note_offset_ms, 35);
    EXPECT_EQ(saved().note_offset_ms, 35);
    EXPECT_EQ(saved().visual_offset_ms, 0);
    EXPECT_EQ(g->menu().screen(), Screen::Settings);
    EXPECT_EQ(g->menu().cursor(), static_cast<std::size_t>(Setting::NoteOffset));
}

TEST_F(CalibrationScreen, TheVisualPartSetsTheVisualOffset) {
    auto g = calibrating();
    press(*g, Key::ArrowDown);  // Part
    press(*g, Key::ArrowRight);
    EXPECT_EQ(g->calibration().part(), CalibrationPart::visual);
    press(*g, Key::ArrowUp);  // Start
    tap_try(*g, std::vector<double>(24, -20.0),
            [](Game& game, float lag) { key_tap(game, lag, Key::KeyK); });
    use(*g);
    EXPECT_EQ(saved().visual_offset_ms, -20);
    EXPECT_EQ(saved().note_offset_ms, 0);
    EXPECT_EQ(g->menu().cursor(), static_cast<std::size_t>(Setting::VisualOffset));
}

TEST_F(CalibrationScreen, ARefusedTryKeepsTheOldValue) {
    auto g = game(1, true);
    g->activate(1);
    for (int i = 0; i < 3; ++i) g->adjust_setting(Setting::NoteOffset, +1);
    g->activate(static_cast<std::size_t>(Setting::CalibrateOffset));
    const auto space = [](Game& game, float lag) { key_tap(game, lag, Key::Space); };
    tap_try(*g, std::vector<double>(10, 0.0), space);
    EXPECT_EQ(g->calibration().summary().verdict, TapVerdict::too_few);
    std::vector<double> scattered;
    for (int i = 0; i < 24; ++i) scattered.push_back(i % 2 ? 80.0 : -80.0);
    steps(*g, 61);
    press(*g, Key::Enter);  // Try again
    ASSERT_EQ(g->calibration().phase(), CalibrationPhase::running);
    press(*g, Key::Escape);
    EXPECT_EQ(g->calibration().phase(), CalibrationPhase::ready) << "Escape stops a try";
    tap_try(*g, scattered, space);
    EXPECT_EQ(g->calibration().summary().verdict, TapVerdict::too_spread);
    EXPECT_EQ(g->menu().row_count(), 2u) << "Try again, Back";
    steps(*g, 61);
    press(*g, Key::ArrowDown);
    press(*g, Key::Enter);  // Back
    EXPECT_EQ(g->menu().screen(), Screen::Settings);
    EXPECT_EQ(g->menu().settings().note_offset_ms, 15);
    EXPECT_EQ(saved().note_offset_ms, 15);
}

TEST_F(CalibrationScreen, TapsGoingOnPastTheLastClickChooseNoRow) {
    auto g = calibrating();
    tap_try(*g, std::vector<double>(24, 0.0),
            [](Game& game, float lag) { key_tap(game, lag, Key::Space); });
    // Space on three more beats, then a second without taps.
    for (int beat = 0; beat < 3; ++beat) {
        steps(*g, 35);
        press(*g, Key::Space);
        EXPECT_EQ(g->calibration().phase(), CalibrationPhase::done) << "beat " << beat;
    }
    steps(*g, 55);
    press(*g, Key::Enter);
    EXPECT_EQ(g->calibration().phase(), CalibrationPhase::done) << "not yet a second";
    steps(*g, 10);
    press(*g, Key::Enter);
    EXPECT_EQ(g->menu().screen(), Screen::Settings);
    EXPECT_EQ(saved().note_offset_ms, 0);
}

TEST_F(CalibrationScreen, APausedRunWaitsUnderIt) {
    auto g = game(1, true);
    g->start_song(0);
    g->press_pause();
    g->activate(2);  // pause: Settings
    g->activate(static_cast<std::size_t>(Setting::CalibrateOffset));
    ASSERT_EQ(g->menu().screen(), Screen::Calibration);
    press(*g, Key::Enter);
    steps(*g, 120);
    press(*g, Key::Escape);  // stops the try
    press(*g, Key::Escape);  // the settings
    press(*g, Key::Escape);  // the pause menu
    EXPECT_EQ(g->menu().screen(), Screen::Pause);
    EXPECT_TRUE(g->run().session());
}

}  // namespace
}  // namespace velorin::testing
