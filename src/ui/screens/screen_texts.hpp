#pragma once
// The numbers the menu screens show, as text, and the loading bar's geometry:
// plain functions of what the screens show, kept apart from the drawing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/view/screen_views.hpp"
#include "ui/text/score_text.hpp"

namespace velorin::ui {

// "{:.1} notes/s": notes over the length in seconds, taken as at least 1 s.
std::string density_text(std::size_t notes, float length_seconds);

// The song row's detail: the best score of the song in its current mode if
// there is one; else, in lanes mode, its note density; else nothing.
std::string song_detail(const SongLine& song);

// "PLAYING AS {name in upper case}".
std::string playing_as(std::string_view name);

// The part of the loading trough (x from its left end, and width) that the
// bar fills: the progress q (clamped to 0..1) of it when q > 0; while the
// progress is unknown, a segment of 0.3 of the trough sweeping across it,
// from just before its left end to just past its right, 0.9 times a second.
struct BarSpan {
    float x = 0.0f;
    float w = 0.0f;
};
BarSpan loading_span(float progress, float loading_seconds, float trough_width);

// "{} %" of the progress (clamped to 0..1) when it is known (above 0), else
// "{} s" of the whole seconds spent loading.
std::string loading_caption(float progress, float loading_seconds);

}  // namespace velorin::ui
