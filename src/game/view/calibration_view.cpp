/*
 * Fills the calibration screen's view from the calibration and the settings, and works out the
 * mark's glow and the click counters only while a try is running.
 */
#include "game/calibration/metronome.hpp"
#include "game/state/game.hpp"
#include "game/view/make_views.hpp"

namespace velorin {

CalibrationView calibration_view(const Game& game) {
    const Calibration& calibration = game.calibration();
    const Settings& settings = game.menu().settings();
    CalibrationView view{.menu = menu_view(game),
                         .rows = calibration.rows(),
                         .part = calibration.part(),
                         .phase = calibration.phase(),
                         .clicks = metronome::measured_clicks,
                         .taps = calibration.counted_taps(),
                         .summary = calibration.summary(),
                         .offset_ms = calibration.part() == CalibrationPart::sound
                                          ? settings.note_offset_ms
                                          : settings.visual_offset_ms};
    if (view.phase != CalibrationPhase::running) return view;
    const double now = calibration.now();
    view.glow = mark_glow(now);
    // Clicks are numbered from 0 with the count-in first. With four count-in clicks, click 0 shows
    // 4 and click 3 shows 1; click 4 is the first to tap, 4 - 4 + 1 = 1.
    if (const auto click = last_click(now)) {
        if (*click < metronome::count_in_clicks) {
            view.count_in = static_cast<int>(metronome::count_in_clicks - *click);
        } else {
            view.click = *click - metronome::count_in_clicks + 1;
        }
    }
    return view;
}

}  // namespace velorin
