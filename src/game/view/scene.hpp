#pragma once
// The whole picture of one frame: which screen shows, whose hall it is drawn
// over, the window size and the views of what lies on it.
#include <cstddef>
#include <optional>
#include <variant>

#include "game/menu/screen.hpp"
#include "game/view/screen_views.hpp"

namespace velorin {

struct Scene {
    Screen screen = Screen::Title;
    std::size_t character = 0;        // the current character
    std::size_t shown_character = 0;  // whose hall the picture fits: the one under the
                                      // cursor on the character choice
    float width = 1280;
    float height = 720;
    // Under the play, pause and loading screens.
    std::optional<PlayView> play;
    // The view of the screen itself; none on the play screen.
    std::variant<std::monostate, TitleView, CharactersView, SongsView, SettingsView, ResultsView,
                 PauseView, LoadingView, KeysView, CalibrationView>
        view;
};

}  // namespace velorin
