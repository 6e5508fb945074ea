/*
 * Brings a game to the requested screen before a picture is drawn. Menu screens are opened
 * directly, while song screens start the song, step it to the requested time and only then pause,
 * finish or show loading.
 */
#include "app/stage.hpp"

#include <algorithm>
#include <cmath>

namespace velorin {
namespace {

// Steps that bring the song `from` seconds in, past the lead-in.
std::uint64_t steps_until(float from, float lead_in) {
    const double steps = std::round((static_cast<double>(from) + lead_in) / step_seconds);
    // A negative or NaN count becomes 0, since converting it to an unsigned type would be
    // undefined.
    return steps > 0 ? static_cast<std::uint64_t>(steps) : 0;
}

}  // namespace

void stage(Game& game, const capture::ShotRequest& request, std::size_t song) {
    game.set_window_size(static_cast<float>(request.width), static_cast<float>(request.height));
    const std::string& screen = request.screen;
    if (screen == "songs") {
        game.open_songs();
        return;
    }
    if (screen == "settings") {
        game.show(Screen::Settings, settings_rows, 0);
        return;
    }
    if (screen == "characters") {
        game.show(Screen::Characters, game.menu().characters().size(),
                  game.menu().character_index());
        return;
    }
    // "title" also ends here: the game stays on the screen it already had.
    if (screen != "play" && screen != "pause" && screen != "results" && screen != "loading") return;
    if (song >= game.library().songs().size()) return;

    game.start_song(song);
    // Has to come before the stepping loop, which runs only while Play is the current screen.
    game.show(Screen::Play, 0, 0);
    const std::uint64_t steps = steps_until(request.start_seconds, game.run().lead_in());
    // Stops early if an update leaves Play, for example when the song ends before the requested
    // time.
    for (std::uint64_t i = 0; i < steps && game.menu().screen() == Screen::Play; ++i) game.update();

    if (screen == "loading") {
        game.show(Screen::Loading, 0, 0);
    } else if (screen == "results") {
        game.finish_song();
    } else if (screen == "pause") {
        game.press_pause();
    }
}

}  // namespace velorin
