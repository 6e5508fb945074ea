#pragma once
// The game: it owns the menus, the song library and the run, wires them to
// the controls, the save directory and the sound, and routes each step and
// each input to the part it belongs to. It advances in fixed steps of 1/60 s
// and owns no window: the frame loop calls it and the screens draw views
// made from its parts. Headless jobs drive the same object without audio.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "character/character.hpp"
#include "controls/bindings.hpp"
#include "controls/controls.hpp"
#include "game/chart/chart.hpp"
#include "game/config.hpp"
#include "game/game_error.hpp"
#include "game/menu/menu.hpp"
#include "game/menu/nav_state.hpp"
#include "game/run/run.hpp"
#include "game/songs/song_library.hpp"
#include "store/save_dir.hpp"

namespace velorin {

class Audio;

// Opens the sound output at the given volume; nothing when there is none.
using AudioOpener = std::function<std::unique_ptr<Audio>(float volume)>;

class Game {
  public:
    // No characters gives the placeholder; the settings and scores come from
    // the save directory when there is one; audio is opened only through
    // `open_audio` (none for headless runs).
    Game(Config config, std::vector<Character> characters, std::vector<songs::LibrarySong> songs,
         std::optional<SaveDir> save_dir, const AudioOpener& open_audio = {});
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // What the command line chooses.
    void set_listings(std::vector<songs::Listing> listings);
    // "Unknown character {id}; playable: {ids}" when no character has that id.
    [[nodiscard]] std::expected<void, GameError> use_character(std::string_view id);
    void set_all_modes(SongMode mode);
    // The difficulty of this run only; the settings file is not changed.
    void set_difficulty(Difficulty difficulty) { menu_.settings().difficulty = difficulty; }
    void set_autopilot(bool on) { autopilot_ = on; }
    void use_gamepads();

    // One step of 1/60 s.
    void update();

    // Runs.
    void launch_song(std::size_t index);
    // Launches the song and shows the play screen at once, loaded or not.
    void start_song(std::size_t index);
    void restart();
    // Ends the run and shows its results.
    void finish_song();
    // Ends the run at once as if its notes had all been played out: every
    // note not judged yet is a miss.
    void finish_now();
    void open_title();
    void open_songs();
    void press_pause();

    // Menus.
    void activate(std::size_t row);
    void back();
    void adjust_setting(Setting setting, int direction);
    void pointer_moved(Point position);
    void pointer_pressed(Point position);
    // The mouse wheel: `rows` notches down (up when negative).
    void pointer_scrolled(int rows);
    // Menus without a cue (the headless stage sets a screen directly).
    void show(Screen screen, std::size_t rows, std::size_t cursor);

    // Input from the window. `lag`: how long before the coming step the key
    // changed (seconds); a run judges the key at that moment.
    void handle_key(Key key, bool pressed, float lag = 0.0f);
    void release_controls();
    void toggle_fullscreen();
    void set_window_size(float width, float height) { menu_.set_window_size(width, height); }
    // "Imported {title}", or why the file was not imported.
    [[nodiscard]] std::expected<std::string, GameError> import_dropped(
        const std::filesystem::path& path);

    // Messages for the player that the game raised since the last call
    // ("Could not play {title}: {why}"), shown by the window as notices.
    std::vector<std::string> take_notices() { return std::exchange(notices_, {}); }

    // The chart of a song at the current difficulty.
    Chart chart_of(std::size_t index) const;

    // The parts, read by the views, capture and the tests.
    const Menu& menu() const { return menu_; }
    const SongLibrary& library() const { return library_; }
    const Run& run() const { return run_; }
    const Config& config() const { return config_; }
    const std::optional<SaveDir>& save_dir() const { return save_dir_; }
    Audio* audio() { return audio_.get(); }

  private:
    void step_menu(const Navigation& nav);
    void step_loading(const Navigation& nav);
    void step_run();
    // Does what a menu choice asks of the run and the saved settings.
    void perform(const MenuChoice& choice);
    void end_run();
    // A run whose music cannot play goes back to the song list, saying why.
    bool give_up_silent_run();
    void play_cues();
    void save_settings();
    std::optional<std::filesystem::path> onset_cache() const;

    Config config_;
    std::optional<SaveDir> save_dir_;
    Controls controls_;
    Bindings bindings_;
    NavState nav_;
    Menu menu_;
    SongLibrary library_;
    std::unique_ptr<Audio> audio_;
    Run run_;  // after the sound it plays through
    bool autopilot_ = false;
    std::vector<std::string> notices_;
};

}  // namespace velorin
