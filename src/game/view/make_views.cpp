/*
 * Turns the game's state into the values that the screens draw, without changing the game. A whole
 * picture starts at scene_of, which reads the menu's current screen and calls the builder for it;
 * the builders of screens with a menu start in turn from menu_view. Loading and pause carry the
 * play picture together with a view of their own, while play carries the picture alone. Missing
 * parts, such as a run without a session, become null pointers, empty optionals or zeros.
 */
#include "game/view/make_views.hpp"

#include <algorithm>
#include <cmath>

#include "controls/key_label.hpp"
#include "game/judge/accuracy.hpp"
#include "game/play/score_key.hpp"
#include "game/state/game.hpp"

namespace velorin {
namespace {

// The count-in's seconds left as its digit: thirds of it, counted down.
int count_in_digit(float left) {
    // Written as a negation so that NaN gives 0 too, like zero and negative times.
    if (!(left > 0)) return 0;
    const float third = Run::count_in_seconds / 3;
    // The small subtraction keeps rounding noise at a boundary from showing the higher digit:
    // 2.0005 thirds becomes ceil(1.9995) = 2, not 3. A last sliver of 0.0005 thirds would round to
    // 0, which the clamp lifts to 1.
    return std::clamp(static_cast<int>(std::ceil(left / third - 1e-3f)), 1, 3);
}

}  // namespace

MenuView menu_view(const Game& game) {
    const Menu& menu = game.menu();
    return {menu.rows(), menu.cursor(), menu.running_time()};
}

TitleView title_view(const Game& game) {
    return {menu_view(game)};
}

CharactersView characters_view(const Game& game) {
    return {menu_view(game), game.menu().characters(), game.menu().character_index()};
}

SongsView songs_view(const Game& game) {
    const SongLibrary& library = game.library();
    SongsView view{.menu = menu_view(game),
                   .lines = {},
                   .player = game.menu().character().name,
                   .no_songs = library.size() == 0,
                   .count = library.size()};
    const PracticePanel& panel = game.practice_panel();
    // The cursor serves as an index into the library here, so one past the last song leaves the
    // panel out even while it is open.
    if (panel.is_open() && view.menu.cursor < library.size()) {
        PracticePanelView shown{library.songs()[view.menu.cursor].chart.title, {}, panel.cursor()};
        for (const PracticeRow row : panel.rows())
            shown.rows.emplace_back(PracticePanel::label(row),
                                    panel.value(row, game.menu().settings().wait_for_keys));
        view.practice = std::move(shown);
    }
    view.lines.reserve(view.menu.rows.size());
    for (const MenuRow& row : view.menu.rows) {
        // A row past the last song gets an empty entry instead of being skipped, which keeps
        // lines[i] paired with menu.rows[i].
        if (row.index >= library.size()) {
            view.lines.emplace_back();
            continue;
        }
        const songs::LibrarySong& song = library.songs()[row.index];
        // The mode goes into the score key below, so the best score shown is the one for the mode
        // the song is set to.
        const bool piano = library.mode_of(row.index) == SongMode::Piano;
        view.lines.push_back(
            SongLine{.title = song.chart.title,
                     .source = library.source_of(row.index),
                     .piano = piano,
                     .best = library.scores().best(score_key(song.file_name, piano)),
                     .notes = song.chart.notes.size(),
                     .length = song.chart.length});
    }
    return view;
}

SettingsView settings_view(const Game& game) {
    return {menu_view(game), game.menu().settings(), game.menu().sound_text(),
            game.menu().note_speed(), game.menu().row_count()};
}

KeysView keys_view(const Game& game) {
    const Menu& menu = game.menu();
    KeysView view{.menu = menu_view(game),
                  .keys = {},
                  .waiting = menu.rebinding().waiting(),
                  .note = menu.rebinding().note()};
    const ChosenKeys& keys = game.keys();
    // The bound comes from the game's keys while the view has five fixed slots, so binding more
    // keys also needs a larger array in KeysView.
    for (std::size_t row = 0; row < keys.size(); ++row) view.keys[row] = key_label(keys[row]);
    return view;
}

ResultsView results_view(const Game& game) {
    const auto& results = game.run().results();
    return {menu_view(game), results ? &*results : nullptr};
}

PauseView pause_view(const Game& game) {
    return {menu_view(game)};
}

LoadingView loading_view(const Game& game) {
    return {game.run().loading_progress(), game.run().loading_timer()};
}

PlayView play_view(const Game& game) {
    const Run& run = game.run();
    const Session* session = run.session();
    const auto index = run.song_index();
    const SongLibrary& library = game.library();
    // Stays null when no song is chosen or the index falls outside the library; title and author
    // are then empty and the length is 0.
    const songs::LibrarySong* song =
        index && *index < library.size() ? &library.songs()[*index] : nullptr;
    // Accuracy can hold a value only when there is a session, which is why the rank below calls
    // the session after testing accuracy alone.
    const auto accuracy = session ? shown_accuracy(session->counts()) : std::nullopt;
    const PianoPlay* piano = session ? session->piano() : nullptr;
    const ChosenKeys& keys = game.keys();
    // The visual offset turns from milliseconds into seconds, so 25 becomes 0.025. The length is
    // divided by the plan's speed to give the playing time: a 120 second chart at speed 0.75 takes
    // 160 seconds. Without a plan the speed counts as 1.
    return {.character = &game.menu().character(),
            .session = session,
            .effects = session ? &run.effects() : nullptr,
            .visual_offset = static_cast<float>(game.menu().settings().visual_offset_ms) / 1000.0f,
            .song_time = run.song_time(),
            .fall_time = run.fall_time(),
            .count_in = count_in_digit(run.count_in()),
            .title = song ? std::string_view(song->chart.title) : std::string_view(),
            .author = song ? std::string_view(song->chart.author) : std::string_view(),
            .length = song ? song->chart.length / (run.plan() ? run.plan()->speed : 1.0f) : 0.0f,
            .accuracy = accuracy,
            .rank = accuracy ? std::optional(session->rank()) : std::nullopt,
            .lane_keys = {key_label(keys[0]), key_label(keys[1]), key_label(keys[2]),
                          key_label(keys[3])},
            .hit_timing = game.menu().settings().hit_timing,
            .piano_keys = piano ? piano_keys_view(*piano, game.menu().settings().key_labels)
                                : PianoKeysView{},
            .practice = run.practice_text(),
            .practising = run.practising(),
            .loop = run.loop_pass()};
}

Scene scene_of(const Game& game) {
    const Menu& menu = game.menu();
    Scene scene{.screen = menu.screen(),
                .character = menu.character_index(),
                .shown_character =
                    menu.screen() == Screen::Characters ? menu.cursor() : menu.character_index(),
                .width = menu.width(),
                .height = menu.height(),
                .play = std::nullopt,
                .view = std::monostate{}};
    // Both play and view start out empty, so a screen without a case here would get neither.
    switch (menu.screen()) {
        case Screen::Title:
            scene.view = title_view(game);
            break;
        case Screen::Characters:
            scene.view = characters_view(game);
            break;
        case Screen::Songs:
            scene.view = songs_view(game);
            break;
        case Screen::Settings:
            scene.view = settings_view(game);
            break;
        case Screen::Keys:
            scene.view = keys_view(game);
            break;
        case Screen::Results:
            scene.view = results_view(game);
            break;
        case Screen::Loading:
            // This can be built before the run has a session, since play_view tests for one before
            // using it.
            scene.play = play_view(game);
            scene.view = loading_view(game);
            break;
        case Screen::Play:
            scene.play = play_view(game);
            break;
        case Screen::Pause:
            scene.play = play_view(game);
            scene.view = pause_view(game);
            break;
        case Screen::Calibration:
            scene.view = calibration_view(game);
            break;
    }
    return scene;
}

}  // namespace velorin
