#pragma once
// The menus: the screen shown, its rows and cursor, where each row and Back
// lead, the characters to choose from, the settings, and the queue of menu
// cues. What a choice means for a run (launching, resuming, ending it) is the
// owner's to do: activating a row says which, through a `MenuChoice`.
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "character/character.hpp"
#include "game/game_error.hpp"
#include "game/menu/key_rebinding.hpp"
#include "game/menu/rows.hpp"
#include "game/menu/screen.hpp"
#include "game/piano/instruments.hpp"
#include "store/settings.hpp"

namespace velorin {

// What a menu choice asks of the owner after the menu changed its own state.
enum class MenuAction : std::uint8_t {
    None,
    Launch,     // start song `MenuChoice::song`
    PlayAgain,  // start the last run's song again
    Resume,     // the paused run goes on
    Restart,    // the paused run starts over
    OpenSongs,  // the run (if any) ends and the song list shows
    OpenTitle,  // the run (if any) ends and the title shows
    LeaveSettings,
    OpenCalibration,  // the settings' "Calibrate offset" row
    OpenKeys,         // the settings' "Keys" row
};

struct MenuChoice {
    MenuAction action = MenuAction::None;
    std::size_t song = 0;
    bool settings_changed = false;  // to be saved
};

class Menu {
  public:
    // No characters gives the placeholder.
    Menu(std::vector<Character> characters, Settings settings, std::vector<Instrument> instruments);

    // Activates a row of the current screen; `songs` is the length of the song list.
    MenuChoice activate(std::size_t row, std::size_t songs);
    MenuChoice back();
    // The pause screen's Resume row, as the key that paused the run chose it.
    MenuChoice resume();
    // The settings screen returns to the pause menu (cursor on its Settings
    // row) when it was opened there and the run is still `paused`, else to
    // the title; true when the run has to end.
    bool leave_settings(bool paused);
    // The value of a setting one step in `direction`; true (after a cue) when
    // it changed.
    bool adjust_setting(Setting setting, int direction);

    // Screens without a cue.
    void show(Screen screen, std::size_t rows, std::size_t cursor);
    // The same screen with its rows and cursor as they are.
    void set_screen(Screen screen) { screen_ = screen; }
    void open_songs(std::size_t songs) { show(Screen::Songs, songs, last_selected_); }
    void open_title() { show(Screen::Title, title_rows, 0); }
    void open_characters() { show(Screen::Characters, characters_.size(), character_); }
    // The key bindings screen, its cursor on the first lane.
    void open_keys();
    // The song list's length changed.
    void songs_changed(std::size_t songs);
    // The song to keep the cursor on when the list shows next.
    void select_song(std::size_t song) { last_selected_ = song; }

    // Moves the cursor, wrapping around the rows, with a cue.
    void move_cursor(int delta);
    // A pointer motion puts the cursor on the row it moved onto, with a cue.
    // Only a move onto another drawn row selects: the list scrolling under a
    // resting pointer does not, and the first motion only records where the
    // pointer is (it may rest on any row when the window opens).
    void point_at(Point position);
    // The mouse wheel on the song list: the cursor moves `rows` rows down (up
    // when negative), without wrapping, and the list scrolls with it.
    void scroll(int rows);
    std::optional<std::size_t> row_at(Point position) const;
    void put_cursor(std::size_t row) { cursor_ = row; }

    // A key pressed while the key bindings screen waits for one; a bound key
    // changes the settings' key names (to be saved and bound).
    KeyRebinding::Outcome take_key(Key key);
    bool waiting_for_key() const { return screen_ == Screen::Keys && rebinding_.waiting(); }
    const KeyRebinding& rebinding() const { return rebinding_; }

    void cue(Cue cue) { cues_.push_back(cue); }
    // Cues queued in this step, played at its end.
    const std::vector<Cue>& queued_cues() const { return cues_; }
    void clear_cues() { cues_.clear(); }

    // "Unknown character {id}; playable: {ids}" when no character has that id.
    [[nodiscard]] std::expected<void, GameError> use_character(std::string_view id);

    Settings& settings() { return settings_; }
    // "Song default" or the label of the chosen piano sound.
    std::string sound_text() const;

    void advance_time(double seconds) { running_time_ += seconds; }
    void set_window_size(float width, float height);
    // The configured fall time, which "Note speed" shows and steps from
    // while the player has not chosen one.
    void set_default_note_speed(float seconds) { default_note_speed_ = seconds; }
    float note_speed() const;
    void request_quit() { quit_ = true; }

    Screen screen() const { return screen_; }
    std::size_t cursor() const { return cursor_; }
    std::size_t row_count() const { return rows_; }
    // The visible rows of the current screen in the window.
    std::vector<MenuRow> rows() const;
    const std::vector<Character>& characters() const { return characters_; }
    std::size_t character_index() const { return character_; }
    const Character& character() const { return characters_[character_]; }
    const Settings& settings() const { return settings_; }
    const std::vector<Instrument>& instruments() const { return instruments_; }
    double running_time() const { return running_time_; }
    float width() const { return width_; }
    float height() const { return height_; }
    bool quit_requested() const { return quit_; }

  private:
    MenuChoice activate_settings(std::size_t row);
    MenuChoice activate_keys(std::size_t row);
    MenuChoice choose_character(std::size_t row);
    void clamp_cursor();

    std::vector<Character> characters_;
    std::size_t character_ = 0;
    Settings settings_;
    std::vector<Instrument> instruments_;

    Screen screen_ = Screen::Title;
    Screen previous_ = Screen::Title;  // where the settings screen returns to
    std::size_t cursor_ = 0;
    std::size_t rows_ = title_rows;
    std::size_t last_selected_ = 0;
    std::vector<Cue> cues_;
    std::optional<Point> pointer_;  // where the last motion left the pointer
    KeyRebinding rebinding_;

    float default_note_speed_ = 1.5f;
    double running_time_ = 0;
    float width_ = 1280;
    float height_ = 720;
    bool quit_ = false;
};

}  // namespace velorin
