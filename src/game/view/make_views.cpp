#include "game/view/make_views.hpp"

#include <algorithm>
#include <cmath>

#include "controls/key_label.hpp"
#include "game/judge/accuracy.hpp"
#include "game/judge/tally.hpp"
#include "game/play/score_key.hpp"
#include "game/songs/song_facts.hpp"
#include "game/songs/song_order.hpp"
#include "game/state/game.hpp"

namespace velorin {
namespace {

// The count-in's seconds left as its digit: thirds of it, counted down.
int count_in_digit(float left) {
    if (!(left > 0)) return 0;
    const float third = Run::count_in_seconds / 3;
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

namespace {

// The grade a best score earns: scores are the share of the full score the
// run's notes were worth, the same share its rank comes from.
std::optional<Rank> grade_of(std::optional<std::uint32_t> best, const Config& config) {
    if (!best || !(config.max_score > 0)) return std::nullopt;
    return rank_for(static_cast<float>(*best) / config.max_score, config);
}

// Whether another song of the list has this song's title.
bool title_shared(const SongLibrary& library, std::size_t index) {
    const std::string& title = library.songs()[index].chart.title;
    for (std::size_t i = 0; i < library.size(); ++i)
        if (i != index && library.songs()[i].chart.title == title) return true;
    return false;
}

SongDetails details_of(const Game& game, std::size_t index) {
    const SongLibrary& library = game.library();
    const songs::LibrarySong& song = library.songs()[index];
    const Difficulty difficulty = game.menu().settings().difficulty;
    const bool piano = library.mode_of(index) == SongMode::Piano;
    const std::string key = score_key(song.file_name, piano, difficulty);
    SongDetails details{.title = song.chart.title,
                        .author = song.chart.author,
                        .length = song.chart.length,
                        .bpm_low = song.bpm_low,
                        .bpm_high = song.bpm_high,
                        .notes_per_second = {},
                        .format = songs::format_label(song.path),
                        .source = library.source_of(index),
                        .difficulty = difficulty,
                        .piano = piano,
                        .best = library.scores().best(key),
                        .grade = std::nullopt,
                        .accuracy = std::nullopt,
                        .date = {},
                        .full_combo = false};
    for (Difficulty d : all_difficulties)
        details.notes_per_second[static_cast<std::size_t>(d)] =
            songs::notes_per_second(song.notes_at(d), song.chart.length);
    if (details.best) {
        details.grade = grade_of(details.best, game.config());
        details.accuracy = library.accuracies().of(key, *details.best);
        const auto& runs = library.best_runs().entries();
        if (const auto run = runs.find(key);
            run != runs.end() && run->second.score == *details.best) {
            details.date = run->second.date;
            details.full_combo = run->second.full_combo;
        }
    }
    return details;
}

}  // namespace

SongsView songs_view(const Game& game) {
    const SongLibrary& library = game.library();
    const std::vector<std::size_t>& order = game.song_order();
    const Difficulty difficulty = game.menu().settings().difficulty;
    SongsView view{.menu = menu_view(game),
                   .lines = {},
                   .player = game.menu().character().name,
                   .no_songs = library.size() == 0,
                   .count = order.size(),
                   .details = std::nullopt,
                   .search = game.search(),
                   .sort = songs::sort_label(game.menu().settings().song_sort),
                   .reading = game.library_reading(),
                   .practice = std::nullopt};
    if (const auto highlighted = game.highlighted_song())
        view.best_replay = game.has_best_replay(*highlighted);
    const PracticePanel& panel = game.practice_panel();
    if (const auto song = game.highlighted_song(); panel.is_open() && song) {
        PracticePanelView shown{library.songs()[*song].chart.title, {}, panel.cursor()};
        for (const PracticeRow row : panel.rows())
            shown.rows.emplace_back(PracticePanel::label(row),
                                    panel.value(row, game.menu().settings().wait_for_keys));
        view.practice = std::move(shown);
    }
    view.lines.reserve(view.menu.rows.size());
    for (const MenuRow& row : view.menu.rows) {
        if (row.index >= order.size()) {
            view.lines.emplace_back();
            continue;
        }
        const std::size_t index = order[row.index];
        const songs::LibrarySong& song = library.songs()[index];
        const bool piano = library.mode_of(index) == SongMode::Piano;
        const std::string key = score_key(song.file_name, piano, difficulty);
        const auto best = library.scores().best(key);
        const auto run = best ? library.best_runs().of(key, *best) : std::nullopt;
        view.lines.push_back(SongLine{.title = song.chart.title,
                                      .source = library.source_of(index),
                                      .piano = piano,
                                      .best = best,
                                      .notes = song.notes_at(difficulty),
                                      .length = song.chart.length,
                                      .grade = grade_of(best, game.config()),
                                      .full_combo = run && run->full_combo,
                                      .format = title_shared(library, index)
                                                    ? songs::format_label(song.path)
                                                    : std::string_view()});
    }
    if (const auto index = game.highlighted_song()) view.details = details_of(game, *index);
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
    const songs::LibrarySong* song =
        index && *index < library.size() ? &library.songs()[*index] : nullptr;
    const auto accuracy = session ? shown_accuracy(session->counts()) : std::nullopt;
    const PianoPlay* piano = session ? session->piano() : nullptr;
    const ChosenKeys& keys = game.keys();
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
            .loop = run.loop_pass(),
            .replay = run.watching()};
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
        case Screen::Keys:
            scene.view = keys_view(game);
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
        case Screen::Calibration:
            scene.view = calibration_view(game);
            break;
    }
    return scene;
}

}  // namespace velorin
