#pragma once
// What the calibration screen writes: its row labels and the lines under
// the mark for each part and phase, as plain functions of its view.
#include <string>

#include "game/view/screen_views.hpp"

namespace velorin::ui {

// "Start", "Part: Sound" or "Part: Visual", "Use +23 ms", "Try again", "Back".
std::string calibration_row_text(CalibrationRow row, const CalibrationView& view);

// The two lines under the mark: what to do, how far the try has come, or
// what it found and whether it is used.
struct CalibrationLines {
    std::string first;
    std::string second;
};
CalibrationLines calibration_lines(const CalibrationView& view);

// "Note offset" or "Visual offset": the setting the part measures.
std::string calibrated_setting(CalibrationPart part);

}  // namespace velorin::ui
