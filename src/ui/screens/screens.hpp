#pragma once
// The screens other than the play view: title, character choice, song list,
// settings, results, and the loading and pause overlays drawn over the play
// picture. Each draws its view as it is and changes nothing; the menu rows
// are drawn in the rectangles of the view's rows, the same ones pointer
// presses are tested against.
#include "game/view/screen_views.hpp"
#include "ui/art.hpp"
#include "ui/frame.hpp"
#include "ui/painter.hpp"

namespace velorin::ui {

void draw_title(Painter& painter, const Frame& frame, const CharacterArt& art,
                const TitleView& view);
// Shows the art of the character under the cursor and every character's portrait.
void draw_characters(Painter& painter, const Frame& frame, const Art& art,
                     const CharactersView& view);
void draw_songs(Painter& painter, const Frame& frame, const CharacterArt& art,
                const SongsView& view);
void draw_settings(Painter& painter, const Frame& frame, const CharacterArt& art,
                   const SettingsView& view);
void draw_keys(Painter& painter, const Frame& frame, const CharacterArt& art, const KeysView& view);
void draw_results(Painter& painter, const Frame& frame, const CharacterArt& art,
                  const ResultsView& view);
// The metronome's mark, the try's progress or summary, and its rows.
void draw_calibration(Painter& painter, const Frame& frame, const CharacterArt& art,
                      const CalibrationView& view);
// Overlays over the play picture.
void draw_loading(Painter& painter, const Frame& frame, const LoadingView& view);
void draw_pause(Painter& painter, const Frame& frame, const PauseView& view);

}  // namespace velorin::ui
