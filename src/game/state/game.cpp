/*
 * Drives the game one fixed step at a time: update turns the controls into a Navigation, gives it
 * to the step of the screen the menu shows, then gathers finished imports and plays the queued
 * cues. Key, pointer and MIDI events arrive through their own calls and are routed by that same
 * screen. A chosen row or Back becomes a MenuChoice, which perform turns into work on the run, the
 * settings or the screen. Runs begin in launch_song; leaving for the title or the song list passes
 * through end_run. Settings and song modes are written as they change, and only with a save
 * directory.
 */
#include "game/state/game.hpp"

#include <fmt/format.h>

#include <cstdio>

#include "audio/mixer/loudness.hpp"
#include "controls/presets.hpp"
#include "game/audio/audio.hpp"
#include "game/chart/build.hpp"
#include "game/import/song_program.hpp"
#include "io/escape.hpp"
#include "io/propagate.hpp"

namespace velorin {
namespace {

// A failed load is reported on stderr and gives an empty list, so the game still starts. Users of
// the list must therefore allow for it being empty, as sound_midi does before it calls front().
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

// The members are built in the order the header declares them, and the initialisers depend on it:
// menu_ reads its settings from save_dir_, audio_ opens at the volume menu_ has loaded, and run_
// and calibration_ receive the pointer held by audio_. Moving a declaration in the header can
// break this.
Game::Game(Config config, std::vector<Character> characters, std::vector<songs::LibrarySong> songs,
           std::optional<SaveDir> save_dir, const AudioOpener& open_audio)
    : config_(std::move(config)),
      save_dir_(std::move(save_dir)),
      controls_(Controls::without_gamepad()),
      bindings_(default_bindings()),
      menu_(std::move(characters), load_settings(save_dir_), load_instruments()),
      audio_(open_audio ? open_audio(menu_.settings().volume) : nullptr),
      run_(config_, audio_.get()),
      calibration_(audio_.get()) {
    menu_.set_default_note_speed(config_.fall_time);
    // Replaces the default bindings given above with those the loaded settings name.
    bind_chosen_keys();
    if (save_dir_) {
        library_.scores() = save_dir_->load_scores();
        library_.accuracies() = save_dir_->load_accuracies();
        library_.restore_modes(save_dir_->load_song_modes());
    }
    for (songs::LibrarySong& song : songs)
        library_.push({std::move(song), songs::SongSource::Assets, {}});
}

// The run ends (and silences its voices) before the sound it plays through goes.
Game::~Game() = default;

void Game::set_listings(std::vector<songs::Listing> listings) {
    library_.set(std::move(listings));
    // The menu is told the song count by its callers, so a replaced list must be announced here or
    // the menu keeps working with the old count.
    menu_.songs_changed(library_.size());
}

std::expected<void, GameError> Game::use_character(std::string_view id) {
    return menu_.use_character(id);
}

void Game::set_all_modes(SongMode mode) {
    library_.set_all_modes(mode);
}

// Replaces the whole Controls object, so key states held by the old one are gone.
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
            // end_loop acts as well as answers, so it is asked only when Pause was pressed. When
            // it returns false there was no loop to end and the press opens the pause menu. Either
            // way the run is not stepped in this update.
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
    // An import can switch to the song list, so this comes before the screen is read again below.
    // The second reading also catches a song launched by the step above: the notes of the list
    // fall silent in the same update.
    collect_imports();
    if (menu_.screen() == Screen::Songs) {
        midi_menu_.advance(static_cast<float>(step_seconds));
    } else {
        midi_menu_.silence();
    }
    if (audio_) audio_->update();

    // Cues come after the step and the imports, so one queued by either is played in the same
    // update.
    play_cues();
    controls_.end_frame();
}

// The early returns set who owns the input: a row waiting for a key first, then an empty list,
// then the practice panel, and only then the ordinary menu.
void Game::step_menu(const Navigation& nav) {
    const Screen screen = menu_.screen();
    // While a row waits for its key, the keyboard's keys go to it (Escape
    // cancels); a gamepad's Back cancels too.
    if (menu_.waiting_for_key()) {
        if (nav.back) back();
        return;
    }
    // With no rows the cursor points at nothing, so only Back is obeyed and no row can be
    // activated.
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
    // The cursor is used as an index into the library, hence the bounds check here and for the
    // mode flip below.
    if (screen == Screen::Songs && nav.practice && menu_.cursor() < library_.size()) {
        open_practice();
        return;
    }
    if (nav.up) menu_.move_cursor(-1);
    if (nav.down) menu_.move_cursor(+1);
    // Left and Right depend on the screen: they step through the characters as Up and Down do,
    // flip a song's mode, or change a setting.
    if (screen == Screen::Characters) {
        if (nav.left) menu_.move_cursor(-1);
        if (nav.right) menu_.move_cursor(+1);
    } else if (screen == Screen::Songs) {
        // Holding Left or Right flips the mode once, not with every repeat.
        if ((nav.left_pressed || nav.right_pressed) && menu_.cursor() < library_.size()) {
            if (library_.flip_mode(menu_.cursor())) {
                menu_.cue(Cue::Change);
                if (save_dir_) save_dir_->save_song_modes(library_.chosen_modes());
            }
        }
    } else if (screen == Screen::Settings) {
        // The row number is cast straight to a Setting, so the rows of the settings screen must
        // stay in the order of that enum.
        const auto setting = static_cast<Setting>(menu_.cursor());
        if (nav.left) adjust_setting(setting, -1);
        if (nav.right) adjust_setting(setting, +1);
    }
    const bool moved = nav.up || nav.down || nav.left || nav.right;
    // The cursor is read after the moves above. With the cursor on row 2, Down and Confirm in one
    // step activate row 3 if the cursor can move there.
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

// Back counts only while loading is unfinished. If it arrives in the step that completes the
// loading, the song starts.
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
    // Checked before `over`, because giving up has already ended the run and opened the song list;
    // finishing it afterwards would be wrong.
    if (give_up_silent_run()) return;
    if (over) finish_song();
}

bool Game::give_up_silent_run() {
    if (!run_.music_failure()) return false;
    std::string title = "the song";
    if (const auto index = run_.song_index(); index && *index < library_.size())
        title = library_.songs()[*index].chart.title;
    // The text is built before open_songs, which ends the run that the index and the reason are
    // read from.
    notices_.push_back(fmt::format("Could not play {}: {}", title, *run_.music_failure()));
    open_songs();
    return true;
}

// An index outside the library is ignored and leaves the current run alone. The run receives the
// settings, the autopilot and the practice choices as they stand now.
void Game::launch_song(std::size_t index) {
    if (index >= library_.size()) return;
    const bool loading = run_.launch(library_, index,
                                     {menu_.settings(), menu_.instruments(), autopilot_,
                                      onset_cache(), midi_keyboard_, run_practice_});
    // Keys held in the menu, such as the one that confirmed the song, must not count as held in
    // the run.
    controls_.release_all();
    menu_.show(loading ? Screen::Loading : Screen::Play, 0, 0);
    // Comes after show, so that a launch whose music has failed ends on the song list and not on
    // the screen just set.
    give_up_silent_run();
}

void Game::start_song(std::size_t index) {
    launch_song(index);
    // Skips the loading screen only if the launch left a session; otherwise the screen chosen by
    // the launch stays.
    if (run_.session()) menu_.show(Screen::Play, 0, 0);
}

// The sound stops even when there is nothing to launch again. The practice choices are left in
// place, so a restarted practice run repeats them.
void Game::restart() {
    run_.stop_sound();
    if (run_.session() && run_.song_index()) launch_song(*run_.song_index());
}

void Game::finish_song() {
    // When finish returns false the screen stays as it is.
    if (run_.finish(library_, save_dir_)) menu_.show(Screen::Results, results_rows, 0);
}

void Game::finish_now() {
    if (run_.play_out_now()) finish_song();
}

void Game::open_practice() {
    const std::size_t index = menu_.cursor();
    if (menu_.screen() != Screen::Songs || index >= library_.size()) return;
    const songs::LibrarySong& song = library_.songs()[index];
    auto program = song_program_of(song.path, onset_cache());
    // A failed load hands its error on to `grid`, so the one check below covers both an unreadable
    // song and one whose bars cannot be found. The panel still opens in both cases, with a
    // constant-tempo grid over the length of the chart.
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
    const std::size_t index = menu_.cursor();
    if (!practice_.is_open() || index >= library_.size()) return;
    // The choice is read after the panel is closed, so close must leave the chosen values in
    // place. It must be stored before launch_song, which passes it to the run.
    practice_.close();
    run_practice_ = practice_.choice();
    menu_.cue(Cue::Confirm);
    menu_.select_song(index);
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
    // Read after the move above, so Down and Left in one step adjust the row just reached. Confirm
    // acts like Right on rows that toggle and does nothing on the speed and bar rows.
    const bool toggles = practice_.row() != PracticeRow::Speed &&
                         practice_.row() != PracticeRow::FromBar &&
                         practice_.row() != PracticeRow::ToBar;
    // Left wins when both directions are given.
    int direction = nav.left ? -1 : nav.right ? +1 : 0;
    if (nav.confirm && practice_.row() == PracticeRow::Start) {
        start_practice();
        return;
    }
    if (nav.confirm && toggles) direction = +1;
    // Kept to compare with the value after adjust, so the settings are written only when this one
    // changed and not for the other choices of the panel.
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
    // An open panel blocks the pointer on every screen, so it must not outlast a change of screen.
    practice_.close();
    menu_.open_songs(library_.size());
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

// The calibration screen handles its own rows and Back; the other screens answer through a
// MenuChoice.
void Game::activate(std::size_t row) {
    if (menu_.screen() == Screen::Calibration) return activate_calibration(row);
    perform(menu_.activate(row, library_.size()));
}

void Game::back() {
    if (menu_.screen() == Screen::Calibration) return leave_calibration(Setting::CalibrateOffset);
    perform(menu_.back());
}

void Game::perform(const MenuChoice& choice) {
    // Settings are saved and keys bound before the action, so a run launched by the same choice
    // already uses them.
    if (choice.settings_changed) {
        save_settings();
        bind_chosen_keys();
    }
    switch (choice.action) {
        case MenuAction::None:
            break;
        case MenuAction::Launch:
            // A launch from the menu drops the practice choices of an earlier run. PlayAgain and
            // Restart skip this and so repeat them.
            run_practice_.reset();
            launch_song(choice.song);
            break;
        case MenuAction::PlayAgain:
            // Needs only the song index, while restart also requires a live session.
            if (run_.song_index()) launch_song(*run_.song_index());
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
    // The volume is applied on each call, changed or not; the file is written only after a real
    // change.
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
    // start_practice takes its song from the menu's cursor, so a pointer moving that cursor under
    // the open panel would start another song with these bars.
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
    // Only presses are caught here. Releases go on to the controls, so the key that started the
    // wait stops counting as down and can then be chosen itself. The chosen press is not passed
    // on, so it does not also move the menu.
    if (pressed && menu_.waiting_for_key()) {
        // The key that started the wait, still held, repeats: no new key.
        if (!controls_.source(key).down) take_key(key);
        return;
    }
    // The run is offered the key first, and the controls see it only if the run returns false.
    if (menu_.screen() == Screen::Play && run_.key(key, pressed, lag)) return;
    controls_.handle_key(key, pressed, lag);
}

void Game::sound_midi(const MidiEvent& event) {
    if (menu_.screen() == Screen::Play) {
        // Only the sound is made here; judging waits for handle_midi at the coming step.
        run_.sound_midi(event);
    } else if (menu_.screen() == Screen::Songs && audio_ && !menu_.instruments().empty()) {
        const std::vector<Instrument>& list = menu_.instruments();
        const Instrument* chosen = find(list, menu_.settings().sound);
        // A chosen sound that is not in the list falls back to the first instrument, which exists
        // because the list was checked above.
        midi_menu_.play(event, audio_->system(), chosen ? *chosen : list.front(),
                        loudness(menu_.settings().volume));
    }
}

void Game::handle_midi(const MidiEvent& event, float lag) {
    if (menu_.screen() == Screen::Play) run_.judge_midi(event, lag);
}

// Both are released because handle_key may have given a key to either.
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
    // Cleared without audio too, or the queue of a headless game would keep growing.
    menu_.clear_cues();
}

void Game::take_key(Key key) {
    if (menu_.take_key(key) != KeyRebinding::Outcome::Bound) return;
    save_settings();
    bind_chosen_keys();
}

// Must follow each change of the chosen keys, since bindings_ is a stored result and does not
// follow the settings by itself.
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
    // The listing is moved into the library, so the title is read back through the returned index.
    const std::size_t index = take_import(std::move(*listing));
    return fmt::format("Imported {}", library_.songs()[index].chart.title);
}

std::size_t Game::take_import(songs::Listing listing) {
    const std::size_t index = library_.adopt(std::move(listing));
    menu_.select_song(index);
    const Screen screen = menu_.screen();
    // open_songs ends the run, so it is called only from these three screens. An import that
    // finishes during play, pause or results adds its song without disturbing the run.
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
    // Takes all the imports that are ready, not one per step.
    while (auto finished = imports_.take()) {
        std::string text;
        if (finished->listing) {
            const std::size_t index = take_import(std::move(*finished->listing));
            text = fmt::format("Imported {}", library_.songs()[index].chart.title);
        } else {
            text = fmt::format("Import failed: {}", finished->listing.error().display());
        }
        // Only the terminal line is escaped; the notice keeps the text as it is.
        std::fprintf(stderr, "%s\n", io::escape_controls(text).c_str());
        notices_.push_back(std::move(text));
    }
}

// The index is not checked: it must be below library_.size().
Chart Game::chart_of(std::size_t index) const {
    return chart_for(library_.songs()[index].chart, menu_.settings().difficulty, config_);
}

}  // namespace velorin
