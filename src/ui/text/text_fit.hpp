#pragma once
// Texts fitted into the room a screen has for them: a long song title or
// character name is drawn smaller, and cut short with "..." when even the
// smallest size does not fit.
#include <string>
#include <string_view>

#include "ui/painter.hpp"

namespace velorin::ui {

struct FittedText {
    std::string text;
    float size = 0.0f;
    float spacing = 0.0f;
};

// Never smaller than this fraction of the size asked for.
inline constexpr float min_fit_fraction = 0.7f;
inline constexpr std::string_view cut_mark = "...";

// The text at `size` and `spacing` when it is at most `room` wide; else both
// scaled down until it fits, at least to `min_fit_fraction` of them; else
// at that size, cut at a character boundary and ended with "..."; the cut
// falls after the last whole word when that keeps most of what fits.
FittedText fit_text(Painter& painter, float size, float spacing, std::string_view text, float room);

// The text in upper case by Unicode's rules (through GLib).
std::string upper(std::string_view text);

}  // namespace velorin::ui
