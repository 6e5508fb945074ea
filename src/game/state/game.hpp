#pragma once
// The whole game state: the screen shown, the menus and their cursor, the
// song list, the characters, the saved settings and scores, the run in
// progress and its results, and the queue of menu cues. It advances in fixed
// steps of 1/60 s and owns no window: the frame loop calls it and the screens
// draw it. Headless jobs drive the same object without audio.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "character/character.hpp"
#include "controls/bindings.hpp"
#include "controls/controls.hpp"
#include "game/audio/audio.hpp"
#include "game/config.hpp"
#include "game/effects/effects.hpp"
#include "game/menu/nav_state.hpp"
#include "game/menu/rows.hpp"
#include "game/menu/screen.hpp"
#include "game/piano/instruments.hpp"
#include "game/piano/piano_voices.hpp"
#include "game/play/clock.hpp"
#include "game/play/session.hpp"
#include "game/songs/library.hpp"
#include "store/save_dir.hpp"

namespace velorin {

// What the results screen shows of the last run.
struct Results {
    std::string title;
    std::array<std::uint32_t, 4> counts{};  // in grade order
    std::uint32_t score = 0;
    std::uint32_t max_combo = 0;
    bool new_best = false;
    bool failed = false;
    Rank rank = Rank::D;
};

// Opens the sound output at the given volume; nothing when there is none.
using AudioOpener = std::function<std::unique_ptr<Audio>(float volume)>;

class Game {
  public:
    // No characters gives the placeholder; the settings and scores come from
    // the save directory when there is one; audio is opened only through
    // `open_audio` (none for headless runs).
    Game(Config config, std::vector<Character> characters, std::vector<songs::Song> songs,
         std::optional<SaveDir> save_dir, const AudioOpener& open_audio = {});
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // The song list.
    void set_listings(std::vector<songs::Listing> listings);
    void push_listing(songs::Listing listing);
    // "Unknown character {id}; playable: {ids}" when no character has that id.
    std::expected<void, std::string> use_character(std::string_view id);
    void set_all_modes(SongMode mode);
    // The difficulty of this run only; the settings file is not changed.
    void set_difficulty(Difficulty difficulty) { settings_.difficulty = difficulty; }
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
    std::vector<MenuRow> rows() const;
    void pointer_moved(Point position);
    void pointer_pressed(Point position);

    // Input from the window. `lag`: how long before the coming step the key
    // changed (seconds); a run judges the key at that moment.
    void handle_key(Key key, bool pressed, float lag = 0.0f);
    void release_controls();
    void toggle_fullscreen();
    // "Imported {title}", or why the file was not imported.
    std::expected<std::string, std::string> import_dropped(const std::filesystem::path& path);

    // Texts of the settings screen.
    std::string sound_text() const;
    // The chart of a song at the current difficulty.
    Chart chart_of(std::size_t index) const;

    // Read by the screens, the play view and capture.
    Screen screen() const { return screen_; }
    std::size_t cursor() const { return cursor_; }
    std::size_t row_count() const { return rows_; }
    const std::vector<Character>& characters() const { return characters_; }
    std::size_t character_index() const { return character_; }
    const Character& character() const { return characters_[character_]; }
    const std::vector<songs::Song>& songs() const { return songs_; }
    SongMode mode_of(std::size_t index) const { return modes_[index]; }
    songs::SongSource source_of(std::size_t index) const { return sources_[index]; }
    const std::vector<Instrument>& instruments() const { return instruments_; }
    const Settings& settings() const { return settings_; }
    const Scores& scores() const { return scores_; }
    const Config& config() const { return config_; }
    const std::optional<SaveDir>& save_dir() const { return save_dir_; }

    const Session* session() const { return session_ ? &*session_ : nullptr; }
    std::optional<std::size_t> session_song() const { return session_song_; }
    // The song time of the run in seconds (negative during the lead-in).
    float song_time() const { return clock_.now(); }
    double run_elapsed() const { return clock_.elapsed(); }
    bool audio_started() const { return clock_.audio_started; }
    bool failed() const { return failed_; }
    const std::array<bool, 4>& held_lanes() const { return effects_.held; }
    const Effects& effects() const { return effects_; }
    const std::optional<Results>& results() const { return results_; }

    float loading_timer() const { return loading_timer_; }
    float loading_progress() const { return loading_progress_; }
    std::size_t last_selected() const { return last_selected_; }
    double running_time() const { return running_time_; }

    float width() const { return width_; }
    float height() const { return height_; }
    void set_window_size(float width, float height);
    bool autopilot() const { return autopilot_; }
    void set_autopilot(bool on) { autopilot_ = on; }
    bool quit_requested() const { return quit_; }

    Audio* audio() { return audio_.get(); }
    // Cues queued in this step, played at its end.
    const std::vector<Cue>& queued_cues() const { return cues_; }

    // Menus without a cue (the headless stage sets a screen directly).
    void show(Screen screen, std::size_t rows, std::size_t cursor);

  private:
    // One step of the run in progress.
    void step_run();
    void step_lanes_run();
    void step_piano_run();
    void step_menu(const Navigation& nav);
    void step_loading(const Navigation& nav);

    void move_cursor(int delta);
    void activate_settings(std::size_t row);
    void leave_settings();
    void open_characters();
    void cue(Cue cue) { cues_.push_back(cue); }
    void play_cues();
    void save_settings();
    // Silences held piano keys, stops the song and forgets the run.
    void end_run();
    void stop_piano();
    void clamp_cursor();
    bool piano_run() const;
    std::optional<std::filesystem::path> onset_cache() const;

    Config config_;
    std::vector<Character> characters_;
    std::size_t character_ = 0;
    std::vector<songs::Song> songs_;
    std::vector<SongMode> modes_;
    std::vector<songs::SongSource> sources_;
    std::vector<Instrument> instruments_;
    Settings settings_;
    Scores scores_;
    std::optional<SaveDir> save_dir_;

    Controls controls_;
    Bindings bindings_;
    NavState nav_;
    std::unique_ptr<Audio> audio_;

    Screen screen_ = Screen::Title;
    Screen previous_ = Screen::Title;  // where the settings screen returns to
    std::size_t cursor_ = 0;
    std::size_t rows_ = title_rows;
    std::vector<Cue> cues_;

    // The run in progress.
    std::optional<Session> session_;
    std::optional<std::size_t> session_song_;
    std::shared_ptr<SongProgram> program_;  // the run's program, when loaded
    std::unique_ptr<PianoSoundBank> piano_bank_;
    std::unique_ptr<PianoVoices> piano_voices_;
    SongClock clock_;
    bool run_audio_ = false;  // the facade prepared this run's song
    bool failed_ = false;
    Effects effects_;
    std::optional<Results> results_;

    float loading_timer_ = 0;
    float loading_progress_ = 0;
    std::size_t last_selected_ = 0;
    double running_time_ = 0;

    float width_ = 1280;
    float height_ = 720;
    bool autopilot_ = false;
    bool quit_ = false;
};

}  // namespace velorin
