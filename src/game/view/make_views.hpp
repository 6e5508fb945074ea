#pragma once
// The views of each screen read from the game, one function per view.
#include "game/view/scene.hpp"
#include "game/view/screen_views.hpp"

namespace velorin {

class Game;

MenuView menu_view(const Game& game);
TitleView title_view(const Game& game);
CharactersView characters_view(const Game& game);
SongsView songs_view(const Game& game);
SettingsView settings_view(const Game& game);
KeysView keys_view(const Game& game);
ResultsView results_view(const Game& game);
PauseView pause_view(const Game& game);
LoadingView loading_view(const Game& game);
PlayView play_view(const Game& game);
CalibrationView calibration_view(const Game& game);  // in calibration_view.cpp
// Everything the current screen shows.
Scene scene_of(const Game& game);

}  // namespace velorin
