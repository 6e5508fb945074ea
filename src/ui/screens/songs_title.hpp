#pragma once
// Song titles in the room of a song row: a title too long for it is cut after
// a whole word and ended with "…", and a quote opened in what is kept is
// closed after the mark, so no row shows a dangling quote.
#include <string>
#include <string_view>

#include "ui/painter.hpp"

namespace velorin::ui {

inline constexpr std::string_view title_cut_mark = "\u2026";

struct CutTitle {
    std::string text;
    bool cut = false;  // the whole title did not fit
};

// The quotes that close those left open in `text`, innermost first: straight
// double quotes pair up, and “ ‘ « are closed by ” ’ ».
std::string closing_quotes(std::string_view text);

// The title at `size` when it fits in `room`; else the longest start of it
// ending at a word that fits with the mark and its closing quotes (a start
// cut inside the first word when not even that fits).
CutTitle cut_title(Painter& painter, float size, std::string_view title, float room);

}  // namespace velorin::ui
