// The menus: what each row does, where Back leads, and the settings.
#include "game/menu/menu.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "game/menu/setting_texts.hpp"

namespace velorin {
namespace {

enum TitleRow : std::size_t { TitlePlay = 0, TitleSettings = 1, TitleQuit = 2 };
// The values are positions in the menu from the top; PauseSettings is also the row leave_settings
// puts the cursor back on.
enum PauseRow : std::size_t {
    PauseResume = 0,
    PauseRestart = 1,
    PauseSettings = 2,
    PauseSongs = 3
};
enum ResultsRow : std::size_t { ResultsAgain = 0, ResultsSongs = 1 };

// Guarantees at least one character, so character() can index the list without checking for an
// empty one.
std::vector<Character> or_placeholder(std::vector<Character> characters) {
    if (characters.empty()) characters.push_back(Character::placeholder());
    return characters;
}

}  // namespace

Menu::Menu(std::vector<Character> characters, Settings settings,
           std::vector<Instrument> instruments)
    : characters_(or_placeholder(std::move(characters))),
      settings_(std::move(settings)),
      instruments_(std::move(instruments)) {
    // Set in the body rather than the initializer list: character_ is declared before settings_,
    // so its initializer would run before the saved id it looks up exists.
    character_ = find(characters_, settings_.character);
}

// Runs the chosen row of the current screen. Moves the menu can make alone happen here through
// show(); whatever touches a run or needs the owner is only named in the returned choice, and the
// screen then stays as it is until the owner acts. A default choice asks for nothing.
MenuChoice Menu::activate(std::size_t row, std::size_t songs) {
    switch (screen_) {
        case Screen::Title:
            cue(Cue::Confirm);
            if (row == TitlePlay) {
                open_characters();
            } else if (row == TitleSettings) {
                // Recorded before the screen changes, because leave_settings decides from it where
                // to return.
                previous_ = Screen::Title;
                show(Screen::Settings, settings_rows, 0);
            } else if (row == TitleQuit) {
                quit_ = true;
            }
            break;
        case Screen::Characters:
            if (row >= characters_.size()) break;
            cue(Cue::Confirm);
            return choose_character(row);
        case Screen::Songs:
            // Checked against the length the caller passes, so an empty list or a row past its end
            // launches nothing and gives no cue.
            if (row >= songs) break;
            // Remembered so that open_songs puts the cursor back on this song after the run.
            last_selected_ = row;
            cue(Cue::Confirm);
            return {.action = MenuAction::Launch, .song = row};
        case Screen::Pause:
            cue(Cue::Confirm);
            if (row == PauseResume) {
                show(Screen::Play, 0, 0);
                return {.action = MenuAction::Resume};
            }
            if (row == PauseRestart) return {.action = MenuAction::Restart};
            if (row == PauseSettings) {
                previous_ = Screen::Pause;
                show(Screen::Settings, settings_rows, 0);
            } else if (row == PauseSongs) {
                return {.action = MenuAction::OpenSongs};
            }
            break;
        case Screen::Results:
            cue(Cue::Confirm);
            if (row == ResultsAgain) return {.action = MenuAction::PlayAgain};
            if (row == ResultsSongs) return {.action = MenuAction::OpenSongs};
            break;
        case Screen::Settings:
            return activate_settings(row);
        case Screen::Keys:
            return activate_keys(row);
        case Screen::Loading:
        case Screen::Play:
        case Screen::Calibration:  // the game runs the calibration's rows
            break;
    }
    return {};
}

// Compares with the saved id, not with character_: use_character can change character_ without
// touching the settings, and choosing that same character here must still report a change to save.
// Choosing the saved one again reports none.
MenuChoice Menu::choose_character(std::size_t row) {
    character_ = row;
    MenuChoice choice{.action = MenuAction::OpenSongs};
    if (characters_[row].id != settings_.character) {
        settings_.character = characters_[row].id;
        choice.settings_changed = true;
    }
    return choice;
}

// Rows with a toggle or a short cycle step forward when activated. Volume, the two offsets,
// difficulty, piano sound and note speed fall to the default and do nothing here; they change only
// through adjust_setting with a direction.
MenuChoice Menu::activate_settings(std::size_t row) {
    switch (static_cast<Setting>(row)) {
        case Setting::Back:
            cue(Cue::Back);
            return {.action = MenuAction::LeaveSettings};
        case Setting::Fullscreen:
        case Setting::WaitForKeys:
        case Setting::KeyLabels:
        case Setting::KeyboardLayout:
        case Setting::MelodyInBacking:
        case Setting::HitTiming:
            // No cue here, since adjust_setting queues its own when the value changes.
            return {.settings_changed = adjust_setting(static_cast<Setting>(row), +1)};
        case Setting::CalibrateOffset:
            cue(Cue::Confirm);
            return {.action = MenuAction::OpenCalibration};
        case Setting::Keys:
            cue(Cue::Confirm);
            return {.action = MenuAction::OpenKeys};
        default:
            break;
    }
    return {};
}

void Menu::open_keys() {
    // Drops a wait left from an earlier visit, so the screen doesn't open already listening for a
    // key.
    rebinding_.cancel();
    show(Screen::Keys, keys_rows, 0);
}

// While a row waits, any row, Back included, only ends the wait; it takes a second activation to
// do what the row says. Otherwise the bound rows start a wait, and the new key arrives later
// through take_key.
MenuChoice Menu::activate_keys(std::size_t row) {
    if (rebinding_.waiting()) {
        // A pointer press while a row waits for its key gives up the wait.
        rebinding_.cancel();
        cue(Cue::Back);
        return {};
    }
    if (row < chosen_key_count) {
        cue(Cue::Confirm);
        rebinding_.wait_for(row);
    } else if (row == KeysReset) {
        cue(Cue::Change);
        const KeyNames defaults = names_of(default_chosen_keys);
        rebinding_.set_note("Default keys restored");
        // The note appears either way, but a save is asked for only when the names really differ
        // from the defaults.
        if (settings_.keys != defaults) {
            settings_.keys = defaults;
            return {.settings_changed = true};
        }
    } else if (row == KeysBack) {
        cue(Cue::Back);
        rebinding_.cancel();
        // The cursor returns to the row that led here. previous_ is left alone, so the settings
        // screen still knows whether the title or the pause menu opened it.
        show(Screen::Settings, settings_rows, static_cast<std::size_t>(Setting::Keys));
    }
    return {};
}

// The names in settings_ are handed over by reference and changed in place, so on Bound the caller
// has new settings to save and bindings to rebuild. Ignored gives no cue.
KeyRebinding::Outcome Menu::take_key(Key key) {
    if (screen_ != Screen::Keys) return KeyRebinding::Outcome::Ignored;
    const auto outcome = rebinding_.take(key, settings_.keys);
    if (outcome == KeyRebinding::Outcome::Bound) cue(Cue::Change);
    if (outcome == KeyRebinding::Outcome::Cancelled || outcome == KeyRebinding::Outcome::Refused)
        cue(Cue::Back);
    return outcome;
}

bool Menu::leave_settings(bool paused) {
    // Both conditions matter: if the run is no longer paused there is nothing to go back to, and
    // the title is shown even though the pause menu opened the settings.
    if (previous_ == Screen::Pause && paused) {
        show(Screen::Pause, pause_rows, PauseSettings);
        return false;
    }
    show(Screen::Title, title_rows, TitleSettings);
    return true;
}

// Only Songs and Pause switch screens here; Characters, Results and Settings name the action and
// leave the switch to the owner. On the title, loading, play and calibration screens it does
// nothing and gives no cue.
MenuChoice Menu::back() {
    switch (screen_) {
        case Screen::Characters:
            cue(Cue::Back);
            return {.action = MenuAction::OpenTitle};
        case Screen::Songs:
            cue(Cue::Back);
            open_characters();
            break;
        case Screen::Pause:
            cue(Cue::Back);
            show(Screen::Play, 0, 0);
            return {.action = MenuAction::Resume};
        case Screen::Results:
            cue(Cue::Back);
            return {.action = MenuAction::OpenSongs};
        case Screen::Settings:
            cue(Cue::Back);
            return {.action = MenuAction::LeaveSettings};
        case Screen::Keys:
            // Back gives up a wait for a key, else leaves like the Back row.
            return activate_keys(KeysBack);
        case Screen::Title:
        case Screen::Loading:
        case Screen::Play:
        case Screen::Calibration:
            break;
    }
    return {};
}

MenuChoice Menu::resume() {
    // Outside the pause screen this must not switch to Play, so it returns an empty choice.
    if (screen_ != Screen::Pause) return {};
    cue(Cue::Confirm);
    show(Screen::Play, 0, 0);
    return {.action = MenuAction::Resume};
}

// Applies the step, then compares the whole settings with a copy taken before it. A step that
// leaves the value as it was is therefore silent and returns false, whichever setting it was. The
// on/off settings flip whatever the direction.
bool Menu::adjust_setting(Setting setting, int direction) {
    const Settings before = settings_;
    switch (setting) {
        case Setting::Volume:
            settings_.volume = step_volume(settings_.volume, direction);
            break;
        case Setting::Fullscreen:
            settings_.fullscreen = !settings_.fullscreen;
            break;
        case Setting::NoteOffset:
            settings_.note_offset_ms = step_offset(settings_.note_offset_ms, direction);
            break;
        case Setting::Difficulty:
            settings_.difficulty = step_difficulty(settings_.difficulty, direction);
            break;
        case Setting::PianoSound: {
            // "Song default" is position 0, then the instruments in order.
            const std::size_t count = instruments_.size() + 1;
            // A saved sound that matches no instrument keeps position 0, so it steps as if it were
            // "Song default".
            std::size_t position = 0;
            for (std::size_t i = 0; i < instruments_.size(); ++i)
                if (instruments_[i].name == settings_.sound) position = i + 1;
            // Going back adds count - 1 instead of subtracting 1, which would wrap the unsigned
            // position. With three instruments count is 4, and a step back from 0 gives (0 + 3) %
            // 4 = 3, the last instrument.
            const auto step = static_cast<std::size_t>(direction < 0 ? count - 1 : 1);
            position = (position + step) % count;
            settings_.sound = position == 0 ? std::string() : instruments_[position - 1].name;
            break;
        }
        case Setting::KeyLabels:
            settings_.key_labels = step_cycle(settings_.key_labels, 3, direction);
            break;
        case Setting::KeyboardLayout:
            settings_.keyboard_layout = step_cycle(settings_.keyboard_layout, 2, direction);
            break;
        case Setting::MelodyInBacking:
            settings_.melody_in_backing = step_cycle(settings_.melody_in_backing, 3, direction);
            break;
        case Setting::WaitForKeys:
            settings_.wait_for_keys = !settings_.wait_for_keys;
            break;
        case Setting::NoteSpeed:
            // Steps from the speed in effect, so a player who has not chosen one starts from the
            // default and not from the unset value.
            settings_.note_speed = step_note_speed(note_speed(), direction);
            break;
        case Setting::HitTiming:
            settings_.hit_timing = step_cycle(settings_.hit_timing, 3, direction);
            break;
        case Setting::VisualOffset:
            settings_.visual_offset_ms = step_offset(settings_.visual_offset_ms, direction);
            break;
        case Setting::CalibrateOffset:
        case Setting::Keys:
        case Setting::Back:
            break;
    }
    if (settings_ == before) return false;
    cue(Cue::Change);
    return true;
}

// The requested cursor may be out of range, as when the remembered song is 9 and the list now has
// 5: the clamp puts it on 4.
void Menu::show(Screen screen, std::size_t rows, std::size_t cursor) {
    screen_ = screen;
    rows_ = rows;
    cursor_ = cursor;
    clamp_cursor();
}

void Menu::songs_changed(std::size_t songs) {
    // On other screens rows_ counts that screen's own rows and must not be overwritten with the
    // song count.
    if (screen_ != Screen::Songs) return;
    rows_ = songs;
    clamp_cursor();
}

void Menu::move_cursor(int delta) {
    if (rows_ == 0) return;
    const auto count = static_cast<std::ptrdiff_t>(rows_);
    // Done in signed arithmetic; delta % count keeps the sign of delta, and adding count makes the
    // sum non-negative before the last remainder. With 7 rows, -1 from row 0 gives (0 - 1 + 7) % 7
    // = 6.
    const auto moved = (static_cast<std::ptrdiff_t>(cursor_) + delta % count + count) % count;
    cursor_ = static_cast<std::size_t>(moved);
    cue(Cue::Move);
}

void Menu::clamp_cursor() {
    // The empty case comes first because rows_ - 1 would wrap around to a huge value.
    cursor_ = rows_ == 0 ? 0 : std::min(cursor_, rows_ - 1);
}

std::vector<MenuRow> Menu::rows() const {
    return menu_rows({screen_, rows_, cursor_, width_, height_});
}

std::optional<std::size_t> Menu::row_at(Point position) const {
    // The qualified name is needed: inside the class, plain row_at finds this member and hides the
    // free function.
    return velorin::row_at(rows(), position);
}

void Menu::point_at(Point position) {
    // The position is stored before any early return, so motions made while a key is awaited still
    // count as the starting point of the next one.
    const std::optional<Point> before = std::exchange(pointer_, position);
    if (!before || waiting_for_key()) return;
    const std::vector<MenuRow> shown = rows();
    const auto now = drawn_row_at(shown, position);
    // Both positions are tested against the same freshly laid out rows, so scrolling since the
    // last motion makes no difference. Selecting a song may scroll the list and bring another row
    // under the pointer; a small motion within that same place then selects nothing.
    if (!now || now == drawn_row_at(shown, *before)) return;
    const std::size_t row = shown[*now].index;
    if (row == cursor_) return;
    cursor_ = row;
    cue(Cue::Move);
}

void Menu::scroll(int rows) {
    if ((screen_ != Screen::Songs && screen_ != Screen::Settings) || rows_ == 0 || rows == 0)
        return;
    const auto last = static_cast<std::ptrdiff_t>(rows_ - 1);
    // Stops at the ends: from row 18 of 20, three rows down gives 19. Another turn there changes
    // nothing and gives no cue.
    const auto moved =
        std::clamp(static_cast<std::ptrdiff_t>(cursor_) + rows, std::ptrdiff_t{0}, last);
    if (static_cast<std::size_t>(moved) == cursor_) return;
    cursor_ = static_cast<std::size_t>(moved);
    cue(Cue::Move);
}

// Selects the character without writing its id to the settings, so the saved choice stays. On an
// unknown id the selection is unchanged and the error lists the playable ids.
std::expected<void, GameError> Menu::use_character(std::string_view id) {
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
    return std::unexpected(GameError{fmt::format("Unknown character {}; playable: {}", id, ids)});
}

std::string Menu::sound_text() const {
    if (settings_.sound.empty()) return "Song default";
    if (const Instrument* instrument = find(instruments_, settings_.sound))
        return instrument->label;
    // A saved sound without a matching instrument is shown by its stored name.
    return settings_.sound;
}

float Menu::note_speed() const {
    // Zero or less means the player has not chosen a speed.
    return settings_.note_speed > 0 ? settings_.note_speed : default_note_speed_;
}

void Menu::set_window_size(float width, float height) {
    // At least 1 each way, so the layout never divides by a zero scale.
    width_ = std::max(width, 1.0f);
    height_ = std::max(height, 1.0f);
}

}  // namespace velorin
