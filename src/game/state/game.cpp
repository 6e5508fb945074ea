#include "game/state/game.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "audio/mixer/loudness.hpp"
#include "controls/presets.hpp"
#include "game/audio/audio.hpp"
#include "game/chart/build.hpp"
#include "game/import/song_program.hpp"
#include "game/replay/replay_files.hpp"
#include "game/songs/song_order.hpp"
#include "game/songs/song_search.hpp"
#include "io/escape.hpp"
#include "io/propagate.hpp"
#include "store/files.hpp"

namespace velorin {
namespace {

std::vector<Instrument> load_instruments() {
    auto list = instruments();
    if (!list) {
        std::fprintf(stderr, "Piano instruments failed to load: %s\n",
                     list.error().message.c_str());
        return {};
    }
    return std::move(*list);
}

Settings load_settings(const std::optional<SaveDir>& save_dir) {
    return save_dir ? save_dir->load_settings() : Settings::defaults();
}

}  // namespace

Game::Game(Config config, std::vector<Character> characters, std::vector<songs::LibrarySong> songs,
           std::optional<SaveDir> save_dir, const AudioOpener& open_audio)
    : config_(std::move(config)),
      save_dir_(std::move(save_dir)),
      controls_(Controls::without_gamepad()),
      bindings_(default_bindings()),
      menu_(std::move(characters), load_settings(save_dir_), load_instruments()),
      audio_(open_audio ? open_audio(menu_.settings().volume) : nullptr),
      run_(config_, audio_.get()),
      calibration_(audio_.get()),
      preview_([cache = onset_cache()](const std::filesystem::path& path,
                                       const std::atomic<bool>* cancel) {
          return preview::render_clip(path, cache, cancel);
      }) {
    menu_.set_default_note_speed(config_.fall_time);
    library_.count_notes_with(config_);
    bind_chosen_keys();
    if (save_dir_) {
        library_.scores() = save_dir_->load_scores();
        library_.accuracies() = save_dir_->load_accuracies();
        library_.best_runs() = save_dir_->load_best_runs();
        library_.restore_modes(save_dir_->load_song_modes());
    }
    for (songs::LibrarySong& song : songs)
        library_.push({std::move(song), songs::SongSource::Assets, {}});
    refresh_order(std::nullopt);
}

// The run ends (and silences its voices) before the sound it plays through goes.
Game::~Game() = default;

void Game::set_listings(std::vector<songs::Listing> listings) {
    library_.set(std::move(listings));
    chosen_song_ = 0;
    refresh_order(std::nullopt);
}

std::expected<void, GameError> Game::use_character(std::string_view id) {
    return menu_.use_character(id);
}

void Game::read_library(LibraryRead read) {
    reading_ = std::make_unique<songs::ReadProgress>();
    library_read_ =
        std::async(std::launch::async,
                   [read = std::move(read), progress = reading_.get()] { return read(progress); });
}

std::optional<std::pair<std::size_t, std::size_t>> Game::library_reading() const {
    if (!library_read_.valid() || !reading_) return std::nullopt;
    return std::pair{reading_->done.load(), reading_->total.load()};
}

void Game::collect_library() {
    if (!library_read_.valid()) return;
    if (library_read_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        // The list shows the songs read so far, the cursor staying on its song.
        if (auto listed = reading_->take()) {
            const auto kept = highlighted_song();
            library_.set(std::move(*listed));
            if (all_modes_) library_.set_all_modes(*all_modes_);
            refresh_order(kept);
        }
        return;
    }
    // The songs read before keep their places: the cursor stays on its song.
    const auto kept = highlighted_song();
    library_.set(library_read_.get());
    if (all_modes_) library_.set_all_modes(*all_modes_);
    refresh_order(kept);
}

void Game::set_all_modes(SongMode mode) {
    all_modes_ = mode;
    library_.set_all_modes(mode);
    refresh_order(highlighted_song());
}

void Game::use_gamepads() {
    controls_ = Controls::with_gamepads();
}

void Game::update() {
    controls_.update();
    menu_.advance_time(step_seconds);
    const Navigation nav = nav_.read(controls_, bindings_, step_seconds);

    switch (menu_.screen()) {
        case Screen::Loading:
            step_loading(nav);
            break;
        case Screen::Play:
            if (nav.pause && run_.end_loop()) {
                // Escape ends a loop with the results of every pass.
                finish_song();
            } else if (nav.pause) {
                press_pause();
            } else {
                step_run();
            }
            break;
        case Screen::Calibration:
            step_calibration(nav);
            break;
        default:
            step_menu(nav);
            break;
    }
    collect_imports();
    collect_library();
    if (menu_.screen() == Screen::Songs) {
        midi_menu_.advance(static_cast<float>(step_seconds));
    } else {
        midi_menu_.silence();
    }
    step_preview();
    if (audio_) audio_->update();

    play_cues();
    controls_.end_frame();
}

void Game::step_menu(const Navigation& nav) {
    const Screen screen = menu_.screen();
    // While a row waits for its key, the keyboard's keys go to it (Escape
    // cancels); a gamepad's Back cancels too.
    if (menu_.waiting_for_key()) {
        if (nav.back) back();
        return;
    }
    const bool empty_list =
        (screen == Screen::Characters || screen == Screen::Songs) && menu_.row_count() == 0;
    if (empty_list) {
        if (nav.back) back();
        return;
    }
    if (screen == Screen::Songs && practice_.is_open()) {
        step_practice_panel(nav);
        return;
    }
    if (screen == Screen::Songs && nav.practice && highlighted_song()) {
        open_practice();
        return;
    }
    if (nav.up) menu_.move_cursor(-1);
    if (nav.down) menu_.move_cursor(+1);
    if (screen == Screen::Characters) {
        if (nav.left) menu_.move_cursor(-1);
        if (nav.right) menu_.move_cursor(+1);
    } else if (screen == Screen::Songs) {
        // Holding Left or Right flips the mode once, not with every repeat.
        const auto song = highlighted_song();
        if ((nav.left_pressed || nav.right_pressed) && song) {
            if (library_.flip_mode(*song)) {
                menu_.cue(Cue::Change);
                if (save_dir_) save_dir_->save_song_modes(library_.chosen_modes());
                // Best scores are kept per mode: sorted by them, the song moves.
                if (menu_.settings().song_sort == SongSort::best) refresh_order(song);
            }
        }
    } else if (screen == Screen::Settings) {
        const auto setting = static_cast<Setting>(menu_.cursor());
        if (nav.left) adjust_setting(setting, -1);
        if (nav.right) adjust_setting(setting, +1);
    }
    const bool moved = nav.up || nav.down || nav.left || nav.right;
    if (nav.confirm) {
        activate(menu_.cursor());
    } else if (nav.back) {
        back();
    } else if (nav.pause && screen == Screen::Pause && !moved) {
        // The key that paused the run (P, a gamepad's Start) resumes it too,
        // unless the player chose a key that moves in the menus.
        perform(menu_.resume());
    }
}

void Game::step_loading(const Navigation& nav) {
    if (run_.step_loading()) {
        menu_.set_screen(Screen::Play);
    } else if (nav.back) {
        open_songs();
    }
}

void Game::step_run() {
    const bool over = run_.step(controls_, bindings_,
                                static_cast<float>(menu_.settings().note_offset_ms), autopilot_);
    if (give_up_silent_run()) return;
    if (over) finish_song();
}

bool Game::give_up_silent_run() {
    if (!run_.music_failure()) return false;
    std::string title = "the song";
    if (const auto index = run_.song_index(); index && *index < library_.size())
        title = library_.songs()[*index].chart.title;
    notices_.push_back(fmt::format("Could not play {}: {}", title, *run_.music_failure()));
    open_songs();
    return true;
}

void Game::launch_song(std::size_t index) {
    if (index >= library_.size()) return;
    // A song listed from the library cache reads its notes now.
    if (auto charted = library_.chart_song(index, onset_cache()); !charted) {
        notices_.push_back(fmt::format("Could not play {}: {}", library_.songs()[index].chart.title,
                                       charted.error().display()));
        return;
    }
    const bool loading = run_.launch(library_, index,
                                     {menu_.settings(), menu_.instruments(), autopilot_,
                                      onset_cache(), midi_keyboard_, run_practice_});
    controls_.release_all();
    menu_.show(loading ? Screen::Loading : Screen::Play, 0, 0);
    give_up_silent_run();
}

void Game::start_song(std::size_t index) {
    launch_song(index);
    if (run_.session()) menu_.show(Screen::Play, 0, 0);
}

void Game::restart() {
    run_.stop_sound();
    // A watched replay starts over as a replay, going back where it would have.
    if (run_.watching()) {
        const Replay replay = *run_.playback();
        std::optional<Results> from = watched_from_;
        if (watch_replay(replay)) watched_from_ = std::move(from);
        return;
    }
    if (run_.session() && run_.song_index()) launch_song(*run_.song_index());
}

void Game::finish_song() {
    if (run_.finish(library_, save_dir_)) menu_.show(Screen::Results, results_rows, 0);
}

void Game::finish_now() {
    if (run_.play_out_now()) finish_song();
}

void Game::open_practice() {
    const auto highlighted = highlighted_song();
    if (!highlighted) return;
    const std::size_t index = *highlighted;
    const songs::LibrarySong& song = library_.songs()[index];
    auto program = song_program_of(song.path, onset_cache());
    auto grid = program ? BarGrid::of(*program) : std::unexpected(GameError(program.error()));
    if (!grid)
        std::fprintf(stderr, "No bars for %s: %s\n", song.path.string().c_str(),
                     grid.error().message.c_str());
    practice_.open(song.path.string(),
                   grid ? *grid : BarGrid(Tempo::constant(60.0), 4.0, song.chart.length),
                   library_.mode_of(index) == SongMode::Piano);
    menu_.cue(Cue::Confirm);
}

void Game::start_practice() {
    const auto highlighted = highlighted_song();
    if (!practice_.is_open() || !highlighted) return;
    const std::size_t index = *highlighted;
    practice_.close();
    run_practice_ = practice_.choice();
    menu_.cue(Cue::Confirm);
    menu_.select_song(menu_.cursor());
    chosen_song_ = index;
    launch_song(index);
}

void Game::step_practice_panel(const Navigation& nav) {
    if (nav.back || nav.practice) {
        practice_.close();
        menu_.cue(Cue::Back);
        return;
    }
    if (nav.up || nav.down) {
        practice_.move(nav.up ? -1 : +1);
        menu_.cue(Cue::Move);
    }
    const bool toggles = practice_.row() != PracticeRow::Speed &&
                         practice_.row() != PracticeRow::FromBar &&
                         practice_.row() != PracticeRow::ToBar;
    int direction = nav.left ? -1 : nav.right ? +1 : 0;
    if (nav.confirm && practice_.row() == PracticeRow::Start) {
        start_practice();
        return;
    }
    if (nav.confirm && toggles) direction = +1;
    const bool waited = menu_.settings().wait_for_keys;
    if (direction != 0 && practice_.adjust(direction, menu_.settings().wait_for_keys)) {
        menu_.cue(Cue::Change);
        // Wait for keys is the setting of that name.
        if (waited != menu_.settings().wait_for_keys) save_settings();
    }
}

void Game::end_run() {
    run_.end();
    run_.forget_results();
}

void Game::open_songs() {
    end_run();
    practice_.close();
    // The difficulty or the scores may have changed the order since.
    refresh_order(chosen_song_);
    menu_.open_songs(order_.size());
}

void Game::open_title() {
    end_run();
    menu_.open_title();
}

void Game::press_pause() {
    if (menu_.screen() != Screen::Play) return;
    run_.pause();
    menu_.show(Screen::Pause, pause_rows, 0);
}

std::expected<void, GameError> Game::watch_replay(const Replay& replay) {
    const auto& songs = library_.songs();
    std::size_t index = 0;
    while (index < songs.size() && songs[index].file_name != replay.song) ++index;
    if (index == songs.size())
        return std::unexpected(GameError(fmt::format("no song {}", replay.song)));
    VELORIN_TRY(same_song, check_song(replay, songs[index].path));
    Settings settings = replay.settings;
    settings.volume = menu_.settings().volume;
    std::optional<Results> from;
    if (menu_.screen() == Screen::Results && run_.results()) from = run_.results();
    const bool loading = run_.launch(library_, index,
                                     {settings, menu_.instruments(), false, onset_cache(),
                                      replay.wide_keyboard, replay.practice, &replay, replay.mode});
    watched_from_ = std::move(from);
    controls_.release_all();
    menu_.show(loading ? Screen::Loading : Screen::Play, 0, 0);
    give_up_silent_run();
    return {};
}

bool Game::watch_last_run() {
    if (!run_.last_replay()) return false;
    const Replay replay = *run_.last_replay();
    if (auto watched = watch_replay(replay); !watched) {
        notices_.push_back(fmt::format("Cannot watch the replay: {}", watched.error().display()));
        return false;
    }
    return true;
}

bool Game::watch_best(std::size_t index) {
    if (index >= library_.size() || !save_dir_) return false;
    const songs::LibrarySong& song = library_.songs()[index];
    SongMode mode = library_.mode_of(index);
    const auto path =
        best_replay_path(save_dir_->path(), song.file_name, mode, menu_.settings().difficulty);
    auto replay = load_replay(path);
    if (!replay && !files::is_file(path)) {
        notices_.push_back("No replay of this song yet");
        return false;
    }
    std::string why = replay ? std::string() : replay.error().display();
    if (replay) {
        auto watched = watch_replay(*replay);
        if (watched) return true;
        why = watched.error().display();
    }
    notices_.push_back(fmt::format("Cannot watch the replay: {}", why));
    return false;
}

bool Game::has_best_replay(std::size_t index) const {
    if (index >= library_.size() || !save_dir_) return false;
    return files::is_file(best_replay_path(save_dir_->path(), library_.songs()[index].file_name,
                                           library_.mode_of(index), menu_.settings().difficulty));
}

void Game::stop_watching() {
    std::optional<Results> from = std::exchange(watched_from_, std::nullopt);
    if (!from) {
        open_songs();
        return;
    }
    run_.end();
    run_.show_results(std::move(*from));
    menu_.show(Screen::Results, results_rows, 0);
}

void Game::activate(std::size_t row) {
    if (menu_.screen() == Screen::Calibration) return activate_calibration(row);
    perform(menu_.activate(row, order_.size()));
}

void Game::back() {
    if (menu_.screen() == Screen::Calibration) return leave_calibration(Setting::CalibrateOffset);
    perform(menu_.back());
}

void Game::perform(const MenuChoice& choice) {
    if (choice.settings_changed) {
        save_settings();
        bind_chosen_keys();
    }
    switch (choice.action) {
        case MenuAction::None:
            break;
        case MenuAction::Launch:
            run_practice_.reset();
            // The row of the song list names its song.
            if (choice.song < order_.size()) {
                chosen_song_ = order_[choice.song];
                launch_song(chosen_song_);
            }
            break;
        case MenuAction::PlayAgain:
            if (run_.song_index()) launch_song(*run_.song_index());
            break;
        case MenuAction::WatchReplay:
            watch_last_run();
            break;
        case MenuAction::Resume:
            // A note speed chosen while paused shows through the count-in.
            run_.set_fall_time(menu_.note_speed());
            run_.resume();
            break;
        case MenuAction::Restart:
            restart();
            break;
        case MenuAction::OpenSongs:
            open_songs();
            break;
        case MenuAction::OpenTitle:
            open_title();
            break;
        case MenuAction::LeaveSettings:
            if (menu_.leave_settings(run_.session() != nullptr)) end_run();
            break;
        case MenuAction::OpenCalibration:
            open_calibration();
            break;
        case MenuAction::OpenKeys:
            menu_.open_keys();
            break;
    }
}

void Game::adjust_setting(Setting setting, int direction) {
    const bool changed = menu_.adjust_setting(setting, direction);
    if (setting == Setting::Volume) {
        const float volume = menu_.settings().volume;
        if (audio_) audio_->set_volume(volume);
        run_.set_volume(volume);
    }
    if (changed) save_settings();
}

void Game::show(Screen screen, std::size_t rows, std::size_t cursor) {
    menu_.show(screen, rows, cursor);
}

void Game::pointer_moved(Point position) {
    if (practice_.is_open()) return;
    menu_.point_at(position);
}

void Game::pointer_scrolled(int rows) {
    if (practice_.is_open()) return;
    menu_.scroll(rows);
}

void Game::pointer_pressed(Point position) {
    if (practice_.is_open()) return;
    const auto row = menu_.row_at(position);
    if (!row) return;
    menu_.put_cursor(*row);
    activate(*row);
}

void Game::handle_key(Key key, bool pressed, float lag) {
    if (pressed && menu_.waiting_for_key()) {
        // The key that started the wait, still held, repeats: no new key.
        if (!controls_.source(key).down) take_key(key);
        return;
    }
    if (menu_.screen() == Screen::Songs && key == Key::F5 && !menu_.waiting_for_key()) {
        if (pressed && !controls_.source(key).down) {
            if (const auto song = highlighted_song()) watch_best(*song);
        }
        controls_.handle_key(key, pressed, lag);
        return;
    }
    if (menu_.screen() == Screen::Play && run_.watching() && key == Key::Escape) {
        if (pressed) stop_watching();
        return;
    }
    if (menu_.screen() == Screen::Play && run_.key(key, pressed, lag)) return;
    // Only presses type; a release always reaches the controls, so that a key
    // held on another screen is let go of.
    if (pressed && menu_.screen() == Screen::Songs && !practice_.is_open() && type_search(key))
        return;
    controls_.handle_key(key, pressed, lag);
}

bool Game::type_search(Key key) {
    if (key == Key::F3) {
        Settings& settings = menu_.settings();
        settings.song_sort = songs::next_sort(settings.song_sort);
        save_settings();
        menu_.cue(Cue::Change);
        refresh_order(highlighted_song());
        return true;
    }
    if (menu_.waiting_for_key()) return false;
    // Backspace deletes and Escape clears what was typed; with nothing typed
    // they go back as everywhere.
    if (key == Key::Backspace || key == Key::Escape) {
        if (search_.empty()) return false;
        if (key == Key::Backspace) {
            // The last character, with its continuation bytes.
            std::size_t end = search_.size() - 1;
            while (end > 0 && (static_cast<unsigned char>(search_[end]) & 0xC0) == 0x80) --end;
            search_.resize(end);
        } else {
            search_.clear();
        }
        menu_.cue(Cue::Back);
        refresh_order(highlighted_song());
        return true;
    }
    const auto typed = songs::typed_char(key, !search_.empty());
    if (!typed) return false;
    if (search_.size() < songs::max_search_length) {
        search_ += *typed;
        refresh_order(highlighted_song());
    }
    return true;
}

std::optional<std::size_t> Game::highlighted_song() const {
    if (menu_.screen() != Screen::Songs || menu_.cursor() >= order_.size()) return std::nullopt;
    return order_[menu_.cursor()];
}

void Game::highlight_song(std::size_t index) {
    if (index >= library_.size()) return;
    chosen_song_ = index;
    if (std::find(order_.begin(), order_.end(), index) == order_.end()) search_.clear();
    refresh_order(index);
}

void Game::refresh_order(std::optional<std::size_t> keep) {
    const Settings& settings = menu_.settings();
    order_ = songs::song_order(library_, {search_, settings.song_sort, settings.difficulty});
    std::size_t position = 0;
    if (keep) {
        const auto at = std::find(order_.begin(), order_.end(), *keep);
        if (at != order_.end()) position = static_cast<std::size_t>(at - order_.begin());
    }
    menu_.select_song(position);
    if (menu_.screen() == Screen::Songs) menu_.show(Screen::Songs, order_.size(), position);
}

void Game::sound_midi(const MidiEvent& event) {
    if (menu_.screen() == Screen::Play) {
        run_.sound_midi(event);
    } else if (menu_.screen() == Screen::Songs && audio_ && !menu_.instruments().empty()) {
        const std::vector<Instrument>& list = menu_.instruments();
        const Instrument* chosen = find(list, menu_.settings().sound);
        midi_menu_.play(event, audio_->system(), chosen ? *chosen : list.front(),
                        loudness(menu_.settings().volume));
    }
}

void Game::handle_midi(const MidiEvent& event, float lag) {
    if (menu_.screen() == Screen::Play) run_.judge_midi(event, lag);
}

void Game::release_controls() {
    controls_.release_all();
    run_.release_all();
}

void Game::toggle_fullscreen() {
    menu_.settings().fullscreen = !menu_.settings().fullscreen;
    save_settings();
}

void Game::play_cues() {
    if (audio_) {
        for (Cue queued : menu_.queued_cues()) audio_->cue(static_cast<std::size_t>(queued));
    }
    menu_.clear_cues();
}

void Game::step_preview() {
    const auto song =
        menu_.settings().preview && !previews_off_ && audio_ ? highlighted_song() : std::nullopt;
    const double now = menu_.running_time();
    preview_.highlight(song, song ? library_.songs()[*song].path : std::filesystem::path(), now);
    preview_.step(now, audio_ ? &audio_->system() : nullptr, loudness(menu_.settings().volume));
}

void Game::take_key(Key key) {
    if (menu_.take_key(key) != KeyRebinding::Outcome::Bound) return;
    save_settings();
    bind_chosen_keys();
}

void Game::bind_chosen_keys() {
    keys_ = chosen_keys(menu_.settings().keys);
    // The settings name what is bound, so the key screen shows it and the
    // next save writes it.
    menu_.settings().keys = names_of(keys_);
    bindings_ = bindings_for(keys_);
}

void Game::save_settings() {
    if (save_dir_) save_dir_->save_settings(menu_.settings());
}

std::optional<std::filesystem::path> Game::onset_cache() const {
    if (!save_dir_) return std::nullopt;
    return songs::onset_cache(save_dir_->path());
}

std::expected<std::string, GameError> Game::import_dropped(const std::filesystem::path& path) {
    if (!save_dir_) return std::unexpected(GameError{"No save folder to import into"});
    VELORIN_TRY(listing, songs::import_file(path, save_dir_->path()));
    const std::size_t index = take_import(std::move(*listing));
    return fmt::format("Imported {}", library_.songs()[index].chart.title);
}

std::size_t Game::take_import(songs::Listing listing) {
    const std::size_t index = library_.adopt(std::move(listing));
    // The imported song shows, whatever was typed before.
    search_.clear();
    highlight_song(index);
    const Screen screen = menu_.screen();
    if (screen == Screen::Title || screen == Screen::Characters || screen == Screen::Songs)
        open_songs();
    return index;
}

void Game::drop_file(const std::filesystem::path& path) {
    if (!save_dir_) {
        notices_.push_back("Import failed: No save folder to import into");
        return;
    }
    notices_.push_back(fmt::format("Importing {} …", path.filename().string()));
    imports_.add(path, save_dir_->path());
}

void Game::collect_imports() {
    while (auto finished = imports_.take()) {
        std::string text;
        if (finished->listing) {
            const std::size_t index = take_import(std::move(*finished->listing));
            text = fmt::format("Imported {}", library_.songs()[index].chart.title);
        } else {
            text = fmt::format("Import failed: {}", finished->listing.error().display());
        }
        std::fprintf(stderr, "%s\n", io::escape_controls(text).c_str());
        notices_.push_back(std::move(text));
    }
}

Chart Game::chart_of(std::size_t index) const {
    return chart_for(library_.songs()[index].chart, menu_.settings().difficulty, config_);
}

}  // namespace velorin
