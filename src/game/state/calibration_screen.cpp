// The calibration screen's part of the game: its rows, the taps of the
// controls while it runs, and what "Use" does to the settings.
#include "game/state/game.hpp"

namespace velorin {

// The calibration is opened first because showing the screen asks it for its rows.
void Game::open_calibration() {
    calibration_.open();
    show_calibration(0);
}

// The number of rows is read anew on each call, so this has to follow a change of phase for the
// menu to match.
void Game::show_calibration(std::size_t cursor) {
    menu_.show(Screen::Calibration, calibration_.rows().size(), cursor);
}

void Game::step_calibration(const Navigation& nav) {
    // Space and every lane's inputs tap, each at the moment it went down.
    ButtonState tap = controls_.source(Key::Space);
    // All inputs are merged into one button state, so several going down in the same step make a
    // single tap.
    for (int lane = 0; lane < lane_count; ++lane)
        tap |= controls_.button(bindings_, Action::of_lane(lane));
    // Read before the tap and the step below, so that a confirm is judged by the state this call
    // began with.
    const bool settled = calibration_.settled();
    if (tap.pressed) calibration_.tap(tap.press_lag);
    if (calibration_.phase() == CalibrationPhase::running) {
        // A gamepad's East button is a lane and Back at once: it taps.
        if ((nav.back || nav.pause) && !tap.pressed) {
            // Back or pause ends the run but stays on this screen, with the cursor on the first
            // row.
            calibration_.stop();
            menu_.cue(Cue::Back);
            show_calibration(0);
        } else if (calibration_.step()) {
            show_calibration(0);
        }
        // While a run is on, navigation does not reach the rows.
        return;
    }
    calibration_.step();
    if (nav.up) menu_.move_cursor(-1);
    if (nav.down) menu_.move_cursor(+1);
    const auto rows = calibration_.rows();
    // The cursor is checked against the current rows before it is used as an index.
    const bool on_part =
        menu_.cursor() < rows.size() && rows[menu_.cursor()] == CalibrationRow::part;
    // Left and right do the same, as there are only two parts to switch between.
    if (on_part && (nav.left || nav.right)) activate_calibration(menu_.cursor());
    // A confirm that comes before things have settled is ignored; back works regardless.
    if (nav.confirm && settled) {
        activate_calibration(menu_.cursor());
    } else if (nav.back) {
        back();
    }
}

void Game::activate_calibration(std::size_t row) {
    const auto rows = calibration_.rows();
    // The rows may have changed since the caller chose this one, so a position past their end does
    // nothing.
    if (row >= rows.size()) return;
    switch (rows[row]) {
        case CalibrationRow::start:
        case CalibrationRow::again:
            menu_.cue(Cue::Confirm);
            calibration_.start();
            // Starting can change the rows, so the menu is told their new count.
            show_calibration(0);
            break;
        case CalibrationRow::part:
            calibration_.set_part(calibration_.part() == CalibrationPart::sound
                                      ? CalibrationPart::visual
                                      : CalibrationPart::sound);
            menu_.cue(Cue::Change);
            break;
        case CalibrationRow::use: {
            // Noted before the calibration is stopped, as it decides both which offset is written
            // and which settings row is shown afterwards.
            const bool sound = calibration_.part() == CalibrationPart::sound;
            Settings& settings = menu_.settings();
            (sound ? settings.note_offset_ms : settings.visual_offset_ms) =
                calibration_.summary().offset_ms;
            save_settings();
            menu_.cue(Cue::Confirm);
            calibration_.stop();
            // The cursor lands on the setting that was just written, so the player sees the new
            // value.
            menu_.show(
                Screen::Settings, settings_rows,
                static_cast<std::size_t>(sound ? Setting::NoteOffset : Setting::VisualOffset));
            break;
        }
        case CalibrationRow::back:
            leave_calibration(Setting::CalibrateOffset);
            break;
    }
}

// Leaves without writing an offset; `row` is the setting the cursor returns to.
void Game::leave_calibration(Setting row) {
    calibration_.stop();
    menu_.cue(Cue::Back);
    menu_.show(Screen::Settings, settings_rows, static_cast<std::size_t>(row));
}

}  // namespace velorin
