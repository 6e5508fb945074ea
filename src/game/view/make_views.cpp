#include "game/view/make_views.hpp"

#include "game/play/score_key.hpp"
#include "game/state/game.hpp"

namespace velorin {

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
                   .no_songs = library.size() == 0};
    view.lines.reserve(view.menu.rows.size());
    for (const MenuRow& row : view.menu.rows) {
        if (row.index >= library.size()) {
            view.lines.emplace_back();
            continue;
        }
        const songs::Song& song = library.songs()[row.index];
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
    return {menu_view(game), game.menu().settings(), game.menu().sound_text()};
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
    return {.character = &game.menu().character(),
            .session = session,
            .effects = session ? &run.effects() : nullptr,
            .song_time = run.song_time(),
            .fall_time = game.config().fall_time};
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
        case Screen::Results:
            scene.view = results_view(game);
            break;
        case Screen::Loading:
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
    }
    return scene;
}

}  // namespace velorin
