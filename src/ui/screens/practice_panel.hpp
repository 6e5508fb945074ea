#pragma once
// The practice panel drawn over the songs screen.
#include "game/view/screen_views.hpp"
#include "ui/frame.hpp"
#include "ui/painter.hpp"

namespace velorin::ui {

void draw_practice_panel(Painter& painter, const Frame& frame, const MenuView& menu,
                         const PracticePanelView& panel);

}  // namespace velorin::ui
