/*
 * Turns judgement errors in seconds into the timing text and the hit-error bar. The two
 * shown_judgement overloads bring lanes and piano runs to one form, so that draw_hit_timing needs
 * no knowledge of the mode. Positions derive from the popup's point and the scale, and
 * HitBar::x_of maps errors to x for the bands, the ticks and the caret alike, which keeps them in
 * line with each other.
 */
#include "ui/view/hit_timing.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "ui/text/grade_look.hpp"

namespace velorin::ui {

namespace {

constexpr Color early_colour{0.62f, 0.80f, 1.0f, 1.0f};
constexpr Color late_colour{1.0f, 0.72f, 0.52f, 1.0f};
constexpr float timing_spacing = 2.0f;
constexpr float smallest_timing_text = 8.0f;  // window pixels: readable in small windows

constexpr Color bar_backing{0.02f, 0.02f, 0.05f, 0.55f};
constexpr float backing_margin = 3.0f;  // reference pixels around the bands
constexpr float band_alpha = 0.55f;
constexpr Color centre_line{1.0f, 1.0f, 1.0f, 0.85f};
constexpr Color tick_colour{1.0f, 0.98f, 0.94f, 1.0f};
constexpr float tick_width = 2.0f;
constexpr Color caret_colour{1.0f, 0.86f, 0.45f, 1.0f};
constexpr float caret_half_width = 5.0f;

}  // namespace

std::string timing_text(HitTiming timing, Grade grade, std::optional<float> error) {
    if (timing == HitTiming::off || !error || grade == Grade::Perfect || grade == Grade::Miss)
        return {};
    // An error of exactly 0 counts as late.
    if (timing == HitTiming::early_late) return *error < 0.0f ? "EARLY" : "LATE";
    // Rounds to the nearest millisecond: 0.0234 s gives "+23 ms", and -0.0004 s rounds to 0 and
    // reads "+0 ms", since the sign is chosen after rounding.
    const long ms = std::lround(static_cast<double>(*error) * 1000.0);
    return ms < 0 ? fmt::format("-{} ms", -ms) : fmt::format("+{} ms", ms);
}

float hit_tick_alpha(float age) {
    // The negated test also catches NaN. A hit stamped later than the song time has a negative age
    // and shows at full opacity.
    if (!(age > 0.0f)) return 1.0f;
    return std::clamp(1.0f - age / hit_tick_fade_seconds, 0.0f, 1.0f);
}

float HitBar::x_of(float error) const {
    // Without a window there is no scale to divide by, so errors fall on the centre.
    if (!(good_window > 0.0f)) return centre.x;
    // With a good window of 0.1 s and a half width of 130, an error of -0.05 s gives -0.5 and
    // lands 65 pixels left of the centre; 0.2 s is held at the right end.
    const float reach = std::clamp(error / good_window, -1.0f, 1.0f);
    return centre.x + reach * half_width;
}

std::optional<ShownJudgement> shown_judgement(const Effects& effects) {
    if (!effects.judgment) return std::nullopt;
    return ShownJudgement{*effects.judgment, effects.judgment_error, effects.judgment_alpha()};
}

std::optional<ShownJudgement> shown_judgement(const PianoPlay& piano) {
    const auto& last = piano.last_judgement();
    if (!last) return std::nullopt;
    // The piano popup fades out over the same time as the lanes popup.
    const float alpha =
        std::clamp(1.0f - piano.judgement_age() / Effects::popup_seconds, 0.0f, 1.0f);
    return ShownJudgement{last->grade, last->error, alpha};
}

Point timing_point(Point popup, float scale) {
    return {popup.x, popup.y + timing_below_popup * scale};
}

HitBar hit_bar(Point popup, float scale, float good_window) {
    return {
        {popup.x, popup.y + hit_bar_below_popup * scale}, hit_bar_half_width * scale, good_window};
}

void draw_hit_timing(Painter& painter, Point popup, HitTiming timing,
                     const std::optional<ShownJudgement>& shown, const Config& windows,
                     std::span<const TimedHit> recent, float song_time) {
    if (timing == HitTiming::off) return;
    const float s = painter.scale();
    // Only the text depends on the popup. The bar below is drawn even when there is no judgement
    // or the popup has faded.
    if (shown && shown->alpha > 0.0f) {
        const std::string text = timing_text(timing, shown->grade, shown->error);
        if (!text.empty()) {
            // Reading the error is valid because timing_text gives an empty text when there is
            // none.
            const Color colour = *shown->error < 0.0f ? early_colour : late_colour;
            // At a scale of 0.5 the text would be 6.5 pixels, so the floor of 8 applies.
            const float size = std::max(timing_size * s, smallest_timing_text);
            painter.text_spaced(timing_point(popup, s), size, timing_spacing * s, Align::centre,
                                with_alpha(colour, shown->alpha), text);
        }
    }

    const HitBar bar = hit_bar(popup, s, windows.good_window);
    const float y = bar.centre.y;
    const float band = hit_bar_band_half_height * s;
    const float margin = backing_margin * s;
    // The corner radius is half the box's height, which makes the ends round.
    painter.fill(Path().rounded_rect(bar.centre.x - bar.half_width - margin, y - band - margin,
                                     2.0f * (bar.half_width + margin), 2.0f * (band + margin),
                                     band + margin),
                 bar_backing);
    // Widest first, so that each narrower window lies over the one around it.
    const std::array<std::pair<float, Grade>, 3> bands{{{windows.good_window, Grade::Good},
                                                        {windows.great_window, Grade::Great},
                                                        {windows.perfect_window, Grade::Perfect}}};
    for (const auto& [window, grade] : bands) {
        const float x0 = bar.x_of(-window);
        const float x1 = bar.x_of(window);
        // A window of 0 or less leaves no width to fill, as does a good window of 0, which puts
        // both edges on the centre.
        if (!(x1 > x0)) continue;
        painter.fill(Path().rect(x0, y - band, x1 - x0, 2.0f * band),
                     with_alpha(grade_colour(grade), band_alpha));
    }
    const float tick = hit_bar_tick_half_height * s;
    painter.stroke(Path().move_to({bar.centre.x, y - tick}).line_to({bar.centre.x, y + tick}),
                   centre_line, 1.0f * s);
    for (const TimedHit& hit : recent) {
        const float alpha = hit_tick_alpha(song_time - hit.at);
        if (!(alpha > 0.0f)) continue;
        const float x = bar.x_of(hit.error);
        painter.stroke(Path().move_to({x, y - tick}).line_to({x, y + tick}),
                       with_alpha(tick_colour, alpha), tick_width * s);
    }
    if (recent.empty()) return;
    // The mean covers the whole list, so hits whose ticks have already faded still move the caret.
    const float x = bar.x_of(mean_error(recent));
    // The caret starts 1 reference pixel under the ticks and ends 5 + 1 + 6 = 12 below the bar's
    // middle. That is the distance HitBar::bottom reports, so change hit_bar_reach along with it.
    const float top = y + tick + 1.0f * s;
    const float w = caret_half_width * s;
    const std::array<Point, 3> caret{Point{x, top}, Point{x + w, top + hit_bar_caret_height * s},
                                     Point{x - w, top + hit_bar_caret_height * s}};
    painter.fill(polygon(caret), caret_colour);
}

}  // namespace velorin::ui
