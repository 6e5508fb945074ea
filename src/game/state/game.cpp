#include "game/state/game.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>

#include "controls/presets.hpp"
#include "game/chart/build.hpp"
#include "game/menu/setting_texts.hpp"

namespace velorin {
namespace {

std::vector<Character> or_placeholder(std::vector<Character> characters) {
    if (characters.empty()) characters.push_back(Character::placeholder());
    return characters;
}

std::vector<Instrument> load_instruments() {
    auto list = instruments();
    if (!list) {
        std::fprintf(stderr, "Piano instruments failed to load: %s\n", list.error().c_str());
        return {};
    }
    return std::move(*list);
}

}  // namespace

Game::Game(Config config, std::vector<Character> characters, std::vector<songs::Song> songs,
           std::optional<SaveDir> save_dir, const AudioOpener& open_audio)
    : config_(std::move(config)),
      characters_(or_placeholder(std::move(characters))),
      save_dir_(std::move(save_dir)),
      controls_(Controls::without_gamepad()),
      bindings_(default_bindings()) {
    settings_ = save_dir_ ? save_dir_->load_settings() : Settings::defaults();
    character_ = find(characters_, settings_.character);
    if (save_dir_) scores_ = save_dir_->load_scores();
    if (open_audio) audio_ = open_audio(settings_.volume);
    for (songs::Song& song : songs) push_listing({std::move(song), songs::SongSource::Assets, {}});
    instruments_ = load_instruments();
}

Game::~Game() {
    end_run();
}

void Game::set_listings(std::vector<songs::Listing> listings) {
    songs_.clear();
    modes_.clear();
    sources_.clear();
    for (songs::Listing& listing : listings) push_listing(std::move(listing));
    if (screen_ == Screen::Songs) {
        rows_ = songs_.size();
        clamp_cursor();
    }
}

void Game::push_listing(songs::Listing listing) {
    modes_.push_back(listing.song.mode());
    sources_.push_back(listing.source);
    songs_.push_back(std::move(listing.song));
}

std::expected<void, std::string> Game::use_character(std::string_view id) {
    for (std::size_t i = 0; i < characters_.size(); ++i) {
        if (characters_[i].id != id) continue;
        character_ = i;
        return {};
    }
    std::string ids;
    for (const Character& character : characters_) {
        if (!ids.empty()) ids += ", ";
        ids += character.id;
    }
    return std::unexpected(fmt::format("Unknown character {}; playable: {}", id, ids));
}

void Game::set_all_modes(SongMode mode) {
    std::fill(modes_.begin(), modes_.end(), mode);
}

void Game::use_gamepads() {
    controls_ = Controls::with_gamepads();
}

void Game::update() {
    controls_.update();
    running_time_ += step_seconds;
    const Navigation nav = nav_.read(controls_, bindings_, step_seconds);

    switch (screen_) {
        case Screen::Loading:
            step_loading(nav);
            break;
        case Screen::Play:
            if (nav.pause) {
                press_pause();
            } else {
                step_run();
            }
            break;
        default:
            step_menu(nav);
            break;
    }
    if (audio_) audio_->update();

    play_cues();
    controls_.end_frame();
}

void Game::step_menu(const Navigation& nav) {
    const bool empty_list =
        (screen_ == Screen::Characters || screen_ == Screen::Songs) && rows_ == 0;
    if (empty_list) {
        if (nav.back) back();
        return;
    }
    if (nav.up) move_cursor(-1);
    if (nav.down) move_cursor(+1);
    if (screen_ == Screen::Characters) {
        if (nav.left) move_cursor(-1);
        if (nav.right) move_cursor(+1);
    } else if (screen_ == Screen::Songs) {
        if ((nav.left || nav.right) && cursor_ < modes_.size()) {
            SongMode& mode = modes_[cursor_];
            mode = mode == SongMode::Lanes ? SongMode::Piano : SongMode::Lanes;
            cue(Cue::Change);
        }
    } else if (screen_ == Screen::Settings) {
        if (nav.left) adjust_setting(static_cast<Setting>(cursor_), -1);
        if (nav.right) adjust_setting(static_cast<Setting>(cursor_), +1);
    }
    if (nav.confirm) {
        activate(cursor_);
    } else if (nav.back) {
        back();
    }
}

void Game::step_loading(const Navigation& nav) {
    loading_timer_ += static_cast<float>(step_seconds);
    if (!run_audio_) {
        screen_ = Screen::Play;
    } else {
        const bool ready = audio_->ready();
        loading_progress_ = ready ? 1.0f : 0.0f;
        if (ready) screen_ = Screen::Play;
    }
    if (screen_ == Screen::Loading && nav.back) open_songs();
}

void Game::move_cursor(int delta) {
    if (rows_ == 0) return;
    const auto count = static_cast<std::ptrdiff_t>(rows_);
    const auto moved = (static_cast<std::ptrdiff_t>(cursor_) + delta % count + count) % count;
    cursor_ = static_cast<std::size_t>(moved);
    cue(Cue::Move);
}

void Game::clamp_cursor() {
    cursor_ = rows_ == 0 ? 0 : std::min(cursor_, rows_ - 1);
}

void Game::show(Screen screen, std::size_t rows, std::size_t cursor) {
    screen_ = screen;
    rows_ = rows;
    cursor_ = cursor;
    clamp_cursor();
}

void Game::play_cues() {
    if (audio_) {
        for (Cue queued : cues_) audio_->cue(static_cast<std::size_t>(queued));
    }
    cues_.clear();
}

void Game::set_window_size(float width, float height) {
    width_ = std::max(width, 1.0f);
    height_ = std::max(height, 1.0f);
}

std::vector<MenuRow> Game::rows() const {
    return menu_rows({screen_, rows_, cursor_, width_, height_});
}

void Game::pointer_moved(Point position) {
    const auto row = row_at(rows(), position);
    if (!row || *row == cursor_) return;
    cursor_ = *row;
    cue(Cue::Move);
}

void Game::pointer_pressed(Point position) {
    const auto row = row_at(rows(), position);
    if (!row) return;
    cursor_ = *row;
    activate(*row);
}

void Game::handle_key(Key key, bool pressed, float lag) {
    if (screen_ == Screen::Play && session_) {
        if (PianoPlay* piano = session_->piano()) {
            if (piano->key(key_name(key), pressed, lag)) return;
        }
    }
    controls_.handle_key(key, pressed, lag);
}

void Game::release_controls() {
    controls_.release_all();
    effects_.held = {};
    if (session_) {
        if (PianoPlay* piano = session_->piano()) piano->release_all();
    }
}

void Game::toggle_fullscreen() {
    settings_.fullscreen = !settings_.fullscreen;
    save_settings();
}

void Game::save_settings() {
    if (save_dir_) save_dir_->save_settings(settings_);
}

std::optional<std::filesystem::path> Game::onset_cache() const {
    if (!save_dir_) return std::nullopt;
    return songs::onset_cache(save_dir_->path());
}

std::expected<std::string, std::string> Game::import_dropped(const std::filesystem::path& path) {
    if (!save_dir_) return std::unexpected(std::string("No save folder to import into"));
    auto listing = songs::import_file(path, save_dir_->path());
    if (!listing) return std::unexpected(std::move(listing.error()));
    const std::string title = listing->song.chart.title;
    std::size_t index = songs_.size();
    for (std::size_t i = 0; i < songs_.size(); ++i) {
        if (songs_[i].file_name == listing->song.file_name) index = i;
    }
    if (index < songs_.size()) {
        modes_[index] = listing->song.mode();
        sources_[index] = songs::SongSource::Imported;
        songs_[index] = std::move(listing->song);
    } else {
        listing->source = songs::SongSource::Imported;
        push_listing(std::move(*listing));
    }
    last_selected_ = index;
    if (screen_ == Screen::Title || screen_ == Screen::Characters || screen_ == Screen::Songs)
        open_songs();
    return fmt::format("Imported {}", title);
}

std::string Game::sound_text() const {
    if (settings_.sound.empty()) return "Song default";
    if (const Instrument* instrument = find(instruments_, settings_.sound))
        return instrument->label;
    return settings_.sound;
}

Chart Game::chart_of(std::size_t index) const {
    return chart_for(songs_[index].chart, settings_.difficulty, config_);
}

}  // namespace velorin
