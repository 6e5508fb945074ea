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
#include "controls/chosen_keys.hpp"
#include "controls/controls.hpp"
#include "game/calibration/calibration.hpp"
#include "game/chart/chart.hpp"
#include "game/config.hpp"
#include "game/game_error.hpp"
#include "game/menu/menu.hpp"
#include "game/menu/nav_state.hpp"
#include "game/midi/menu_sound.hpp"
#include "game/midi/midi_event.hpp"
#include "game/practice/panel.hpp"
#include "game/run/run.hpp"
#include "game/songs/import_worker.hpp"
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
    // The songs screen's practice panel for the highlighted song (Tab, a
    // gamepad's Y), and its Start row: the song is played with its choices,
    // and so are its restarts.
    void open_practice();
    void start_practice();
    const PracticePanel& practice_panel() const { return practice_; }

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
    // A MIDI keyboard's event the moment it arrives: in a piano run and on
    // the songs screen its notes sound at once; elsewhere it does nothing.
    void sound_midi(const MidiEvent& event);
    // The same event at the coming step, `lag` seconds after it arrived: a
    // piano run judges the key of its pitch at that moment.
    void handle_midi(const MidiEvent& event, float lag);
    // Whether a MIDI keyboard is connected: piano runs launched from now on
    // widen their keyboard to the song's whole range.
    void set_midi_keyboard(bool connected) { midi_keyboard_ = connected; }
    const MidiMenuSound& midi_menu_sound() const { return midi_menu_; }
    void release_controls();
    // A tap on the calibration screen `lag` seconds before the coming step,
    // for inputs other than the controls (a MIDI keyboard's keys); ignored
    // unless a calibration is running. Space and the lane keys tap by
    // themselves.
    void calibration_tap(float lag) { calibration_.tap(lag); }
    void toggle_fullscreen();
    void set_window_size(float width, float height) { menu_.set_window_size(width, height); }
    // "Imported {title}", or why the file was not imported.
    [[nodiscard]] std::expected<std::string, GameError> import_dropped(
        const std::filesystem::path& path);
    // The same off the game thread: "Importing {file name} …" now, and
    // "Imported {title}" or "Import failed: {why}" as notices when it is done.
    void drop_file(const std::filesystem::path& path);
    bool importing() const { return imports_.busy(); }

    // Messages for the player that the game raised since the last call
    // ("Could not play {title}: {why}"), shown by the window as notices.
    std::vector<std::string> take_notices() { return std::exchange(notices_, {}); }

    // The chart of a song at the current difficulty.
    Chart chart_of(std::size_t index) const;

    // The parts, read by the views, capture and the tests.
    const Menu& menu() const { return menu_; }
    const SongLibrary& library() const { return library_; }
    const Run& run() const { return run_; }
    const Calibration& calibration() const { return calibration_; }
    const Config& config() const { return config_; }
    const std::optional<SaveDir>& save_dir() const { return save_dir_; }
    // The keys the lanes and Pause are bound to.
    const ChosenKeys& keys() const { return keys_; }
    Audio* audio() { return audio_.get(); }

  private:
    void step_menu(const Navigation& nav);
    void step_loading(const Navigation& nav);
    void step_run();
    void step_practice_panel(const Navigation& nav);
    // The calibration screen (calibration_screen.cpp).
    void open_calibration();
    void step_calibration(const Navigation& nav);
    void activate_calibration(std::size_t row);
    void show_calibration(std::size_t cursor);
    // Back to the settings with the cursor on `row`.
    void leave_calibration(Setting row);
    // Does what a menu choice asks of the run and the saved settings.
    void perform(const MenuChoice& choice);
    void end_run();
    // Lists a finished import and shows its song.
    std::size_t take_import(songs::Listing listing);
    void collect_imports();
    // A run whose music cannot play goes back to the song list, saying why.
    bool give_up_silent_run();
    void play_cues();
    void save_settings();
    // Binds the keys the settings name (the defaults when they name no valid choice).
    void bind_chosen_keys();
    // A key pressed while the key bindings screen waits for one.
    void take_key(Key key);
    std::optional<std::filesystem::path> onset_cache() const;

    Config config_;
    std::optional<SaveDir> save_dir_;
    Controls controls_;
    ChosenKeys keys_ = default_chosen_keys;
    Bindings bindings_;
    NavState nav_;
    Menu menu_;
    SongLibrary library_;
    std::unique_ptr<Audio> audio_;
    Run run_;  // after the sound it plays through
    MidiMenuSound midi_menu_;
    // After the sound too: its clicks play through it.
    Calibration calibration_;
    bool autopilot_ = false;
    bool midi_keyboard_ = false;
    PracticePanel practice_;
    std::optional<PracticeChoice> run_practice_;  // the choices the runs are launched with
    std::vector<std::string> notices_;
    songs::ImportWorker imports_;  // last: waits for an import in progress
};

}  // namespace velorin
