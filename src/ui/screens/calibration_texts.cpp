/*
 * Turns a CalibrationView into the words of the calibration screen and keeps no state of its own.
 * calibration_lines picks a builder by phase: ready_lines tells the player what to do,
 * running_lines follows the try, and done_lines reports the TapSummary and its verdict.
 * calibration_row_text labels the rows from the same view, so the "Use" row and the result line
 * quote the same summary offset. Signed offsets go through offset_text, directly or by way of
 * ms_text.
 */
#include "ui/screens/calibration_texts.hpp"

#include <fmt/format.h>

#include <cmath>

#include "game/menu/setting_texts.hpp"

namespace velorin::ui {
namespace {

// Whole ms with the sign written: "+23 ms", "-4 ms".
std::string ms_text(double ms) {
    // lround rounds halves away from zero, so 22.5 becomes 23 and -4.5 becomes -5. The cast needs
    // a value that fits 32 bits.
    return offset_text(static_cast<std::int32_t>(std::lround(ms)));
}

CalibrationLines ready_lines(const CalibrationView& view) {
    const std::string now = fmt::format(
        "{} now {}", view.part == CalibrationPart::sound ? "Note offset" : "Visual offset",
        offset_text(view.offset_ms));
    if (view.part == CalibrationPart::sound)
        return {fmt::format("Tap Space or a lane key on each click: 4 count in, then tap {}",
                            view.clicks),
                now};
    return {fmt::format("The mark flashes without sound: 4 count in, then tap on {} flashes",
                        view.clicks),
            now};
}

CalibrationLines running_lines(const CalibrationView& view) {
    const bool sound = view.part == CalibrationPart::sound;
    std::string first;
    // The order matters: a counted click wins over the count-in, and "Get ready..." is left for
    // when both are zero. Click 3 of 16 reads "Click 3 / 16", or "Flash 3 / 16" for the visual
    // part.
    if (view.click > 0) {
        first = fmt::format("{} {} / {}", sound ? "Click" : "Flash", view.click, view.clicks);
    } else if (view.count_in > 0) {
        first = sound ? "Listen: 4 clicks count in" : "Watch: 4 flashes count in";
    } else {
        first = "Get ready...";
    }
    return {std::move(first), fmt::format("Taps counted: {}", view.taps)};
}

CalibrationLines done_lines(const CalibrationView& view) {
    const TapSummary& summary = view.summary;
    const std::string setting = calibrated_setting(view.part);
    // Without taps the median and spread are left out, as there is nothing to take them from.
    const std::string first =
        summary.taps == 0
            ? std::string("No taps counted")
            : fmt::format("Median {}    Spread {}    {} taps", ms_text(summary.median_ms),
                          fmt::format("{} ms", std::lround(summary.spread_ms)), summary.taps);
    // A verdict with no case here reaches the return below and leaves the second line empty.
    switch (summary.verdict) {
        case TapVerdict::use:
            return {first,
                    fmt::format("Use sets the {} to {} (now {})", setting,
                                offset_text(summary.offset_ms), offset_text(view.offset_ms))};
        case TapVerdict::too_few:
            return {first, fmt::format("Too few taps: {} are needed. The {} stays {}",
                                       min_calibration_taps, setting, offset_text(view.offset_ms))};
        case TapVerdict::too_spread:
            // The cast drops any fraction of the limit instead of rounding it.
            return {first, fmt::format("The taps spread over more than {} ms. The {} stays {}",
                                       static_cast<int>(max_calibration_spread_ms), setting,
                                       offset_text(view.offset_ms))};
    }
    return {first, {}};
}

}  // namespace

// Lower case because done_lines puts it inside a sentence; ready_lines writes its own capitalised
// form to open a line.
std::string calibrated_setting(CalibrationPart part) {
    return part == CalibrationPart::sound ? "note offset" : "visual offset";
}

std::string calibration_row_text(CalibrationRow row, const CalibrationView& view) {
    switch (row) {
        case CalibrationRow::start:
            return "Start";
        case CalibrationRow::part:
            return view.part == CalibrationPart::sound ? "Part: Sound" : "Part: Visual";
        case CalibrationRow::use:
            // This is the offset the taps gave, not view.offset_ms, which is the one in force now.
            return "Use " + offset_text(view.summary.offset_ms);
        case CalibrationRow::again:
            return "Try again";
        case CalibrationRow::back:
            break;
    }
    return "Back";
}

CalibrationLines calibration_lines(const CalibrationView& view) {
    switch (view.phase) {
        case CalibrationPhase::ready:
            return ready_lines(view);
        case CalibrationPhase::running:
            return running_lines(view);
        case CalibrationPhase::done:
            break;
    }
    // Sits after the switch so that every path returns; done breaks to here.
    return done_lines(view);
}

}  // namespace velorin::ui
