#pragma once
// Stand-ins for the menu screens until they are drawn for real: the plain
// background with the screen's name; the overlays dim the play picture and
// name themselves. Same names and arguments as the real screens.
#include "game/state/game.hpp"
#include "ui/art.hpp"
#include "ui/frame.hpp"
#include "ui/painter.hpp"

namespace velorin::ui::placeholder_screens {

void draw_title(Painter& painter, const Frame& frame, const CharacterArt& art, const Game& game);
void draw_characters(Painter& painter, const Frame& frame, const Art& art, const Game& game);
void draw_songs(Painter& painter, const Frame& frame, const CharacterArt& art, const Game& game);
void draw_settings(Painter& painter, const Frame& frame, const CharacterArt& art, const Game& game);
void draw_results(Painter& painter, const Frame& frame, const CharacterArt& art, const Game& game);
void draw_loading(Painter& painter, const Frame& frame, const CharacterArt& art, const Game& game);
void draw_pause(Painter& painter, const Frame& frame, const CharacterArt& art, const Game& game);

}  // namespace velorin::ui::placeholder_screens
