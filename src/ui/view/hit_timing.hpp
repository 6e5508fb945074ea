#pragma once
// Under the judgement popup (lanes and piano alike): the timing of the latest
// judgement ("EARLY", "LATE" or "+23 ms", as the settings choose) and below
// it the hit-error bar. The bar spans the good window on each side of its
// centre (early left, late right) with the judgement windows as coloured
// bands, a tick at the error of each of the last 20 hits fading out over 3 s,
// and a caret under it at their mean.
#include <optional>
#include <span>
#include <string>

#include "character/layout.hpp"
#include "game/config.hpp"
#include "game/judge/grade.hpp"
#include "game/judge/hit_errors.hpp"
#include "game/piano/piano_play.hpp"
#include "game/run/effects.hpp"
#include "store/settings.hpp"
#include "ui/painter.hpp"

namespace velorin::ui {

// The text under the popup: none with the setting off and none for a Perfect,
// a miss or a judgement without a press; else "EARLY" or "LATE" by the
// error's sign (seconds, late positive), or the error in whole milliseconds
// with its sign, "+23 ms" or "-23 ms".
std::string timing_text(HitTiming timing, Grade grade, std::optional<float> error);

// Reference pixels below the popup's centre: the timing text's centre, the
// bar's middle, and how far the bar's ticks and caret reach down at most.
inline constexpr float timing_below_popup = 22.0f;
inline constexpr float timing_size = 13.0f;
inline constexpr float hit_bar_below_popup = 37.0f;
inline constexpr float hit_bar_half_width = 130.0f;
inline constexpr float hit_bar_band_half_height = 3.0f;
inline constexpr float hit_bar_tick_half_height = 5.0f;
inline constexpr float hit_bar_caret_height = 6.0f;
inline constexpr float hit_bar_reach =
    hit_bar_below_popup + hit_bar_tick_half_height + hit_bar_caret_height + 1.0f;

// Seconds a tick takes to fade out after its press.
inline constexpr float hit_tick_fade_seconds = 3.0f;
// A tick's opacity at `age` seconds after its press: 1 falling to 0 at 3 s.
float hit_tick_alpha(float age);

struct HitBar {
    Point centre;          // no error, at the bar's middle height
    float half_width = 0;  // from the centre to the good window's edge, window pixels
    float good_window = 0;

    // The x of an error in seconds, held at the bar's ends.
    float x_of(float error) const;
    // The bar's whole box in window pixels, caret included.
    float top(float scale) const { return centre.y - hit_bar_tick_half_height * scale; }
    float bottom(float scale) const {
        return centre.y + (hit_bar_reach - hit_bar_below_popup) * scale;
    }
};

Point timing_point(Point popup, float scale);
HitBar hit_bar(Point popup, float scale, float good_window);

// The latest judgement as the popup shows it, at the popup's opacity: a
// lanes run's from its effects, a piano run's from the piano.
struct ShownJudgement {
    Grade grade = Grade::Miss;
    std::optional<float> error;
    float alpha = 0.0f;
};
std::optional<ShownJudgement> shown_judgement(const Effects& effects);
std::optional<ShownJudgement> shown_judgement(const PianoPlay& piano);

// The timing text of `shown` (when any) and the bar with the hits' ticks at
// `song_time`; nothing at all with the setting off.
void draw_hit_timing(Painter& painter, Point popup, HitTiming timing,
                     const std::optional<ShownJudgement>& shown, const Config& windows,
                     std::span<const TimedHit> recent, float song_time);

}  // namespace velorin::ui
