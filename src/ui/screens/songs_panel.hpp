#pragma once
// The details panel of the song list: beside the list, on its right, over
// the height of six rows. The list is centred in a window at least 1280
// reference pixels wide, so the room on its right always holds the panel and
// the panel never covers a row.
#include <optional>
#include <vector>

#include "game/menu/rows.hpp"
#include "game/view/screen_views.hpp"
#include "ui/frame.hpp"
#include "ui/painter.hpp"

namespace velorin::ui {

// Where the panel lies for these rows; none without rows.
std::optional<Rect> details_panel(const Frame& frame, const std::vector<MenuRow>& rows);

void draw_details_panel(Painter& painter, const Rect& panel, const SongDetails& details);

// The badge of a best score's grade in a row, centred at `centre`: the
// grade's letter on its colour, and a small "FC" after it for a full combo.
void draw_grade_badge(Painter& painter, Point centre, float height, Rank grade, bool full_combo);

// The colour of a grade's badge.
Color grade_badge_colour(Rank grade);

}  // namespace velorin::ui
