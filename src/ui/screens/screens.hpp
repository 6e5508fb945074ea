#pragma once
// The screens other than the play view: title, character choice, song list,
// settings, results, and the loading and pause overlays drawn over the play
// picture. Each draws the game state as it is and changes nothing; the menu
// rows are drawn in the rectangles of `Game::rows()`, the same ones pointer
// presses are tested against.
#include "game/state/game.hpp"
#include "ui/art.hpp"
#include "ui/frame.hpp"
#include "ui/painter.hpp"

namespace velorin::ui {

void draw_title(Painter& painter, const Frame& frame, const CharacterArt& art, const Game& game);
// Shows the art of the character under the cursor and every character's portrait.
void draw_characters(Painter& painter, const Frame& frame, const Art& art, const Game& game);
void draw_songs(Painter& painter, const Frame& frame, const CharacterArt& art, const Game& game);
void draw_settings(Painter& painter, const Frame& frame, const CharacterArt& art, const Game& game);
void draw_results(Painter& painter, const Frame& frame, const CharacterArt& art, const Game& game);
// Overlays over the play picture: `art` is not drawn.
void draw_loading(Painter& painter, const Frame& frame, const CharacterArt& art, const Game& game);
void draw_pause(Painter& painter, const Frame& frame, const CharacterArt& art, const Game& game);

}  // namespace velorin::ui
