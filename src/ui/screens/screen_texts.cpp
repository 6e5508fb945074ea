/*
 * Works out the short texts and the loading bar's geometry from plain values, without a painter or
 * stored state. loading_span and loading_caption make the same test on the clamped progress, so
 * bar and caption change together from elapsed time to known progress. The caller passes the
 * elapsed time in, which makes the sweep repeatable.
 */
#include "ui/screens/screen_texts.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

#include "ui/text/text_fit.hpp"

namespace velorin::ui {

namespace {

// The sweeping segment while the progress is unknown.
constexpr float sweep_fraction = 0.3f;  // of the trough
constexpr float sweeps_per_second = 0.9f;

}  // namespace

std::string density_text(std::size_t notes, float length_seconds) {
    const double seconds = std::max(static_cast<double>(length_seconds), 1.0);
    return fmt::format("{:.1f} notes/s", static_cast<double>(notes) / seconds);
}

std::string song_detail(const SongLine& song) {
    if (song.best) return score_digits(*song.best);
    if (song.piano) return {};
    return density_text(song.notes, song.length);
}

std::string playing_as(std::string_view name) {
    return "PLAYING AS " + upper(name);
}

BarSpan loading_span(float progress, float loading_seconds, float trough_width) {
    const float q = std::clamp(progress, 0.0f, 1.0f);
    if (q > 0.0f) return {0.0f, q * trough_width};
    const float t = loading_seconds * sweeps_per_second;
    // The fractional part restarts the sweep at 0 after each full pass.
    const float u = t - std::floor(t);
    const float length = sweep_fraction * trough_width;
    // In a trough of 200 the segment is 60 long; halfway, it starts at -60 + 0.5 * 260 = 70.
    // Clamping both ends below makes it slide in and out.
    const float start = -length + u * (trough_width + length);
    const float left = std::clamp(start, 0.0f, trough_width);
    const float right = std::clamp(start + length, 0.0f, trough_width);
    return {left, right - left};
}

std::string loading_caption(float progress, float loading_seconds) {
    const float q = std::clamp(progress, 0.0f, 1.0f);
    if (q > 0.0f) return fmt::format("{:.0f} %", static_cast<double>(q) * 100.0);
    return fmt::format("{:.0f} s", std::floor(std::max(loading_seconds, 0.0f)));
}

}  // namespace velorin::ui
