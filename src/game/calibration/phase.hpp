#pragma once
// Where a calibration stands and what its screen offers, apart from the
// sound that runs it (the screens read these).
#include <cstdint>
#include <vector>

#include "game/calibration/tap_rules.hpp"

namespace velorin {

// What a calibration measures: the sound's delay (taps to clicks, which
// sets the note offset) or the display's (taps to a silent flash, which
// sets the visual offset).
enum class CalibrationPart : std::uint8_t { sound, visual };

enum class CalibrationPhase : std::uint8_t {
    ready,    // the part is chosen, nothing plays
    running,  // counting in, clicking, taking taps
    done,     // the taps' summary shows
};

// The rows of the calibration screen.
enum class CalibrationRow : std::uint8_t { start, part, use, again, back };

// Ready: "Start", "Part", "Back"; done: "Use +NN ms" (only when the taps
// were steady enough), "Try again", "Back"; nothing while running.
std::vector<CalibrationRow> calibration_rows(CalibrationPhase phase, const TapSummary& summary);

}  // namespace velorin
