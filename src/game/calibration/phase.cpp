/*
 * Chooses the screen's rows from the phase and, once done, from the verdict, listing them in the
 * order they are returned.
 */
#include "game/calibration/phase.hpp"

namespace velorin {

std::vector<CalibrationRow> calibration_rows(CalibrationPhase phase, const TapSummary& summary) {
    switch (phase) {
        case CalibrationPhase::ready:
            return {CalibrationRow::start, CalibrationRow::part, CalibrationRow::back};
        case CalibrationPhase::running:
            return {};
        case CalibrationPhase::done:
            if (summary.verdict == TapVerdict::use)
                return {CalibrationRow::use, CalibrationRow::again, CalibrationRow::back};
            return {CalibrationRow::again, CalibrationRow::back};
    }
    // Reached only by a value outside the three enumerators; such a phase offers no rows.
    return {};
}

}  // namespace velorin
