// The menus: what each row does, where Back leads, and the settings.
#include <algorithm>

#include "audio/mixer/loudness.hpp"
#include "game/menu/setting_texts.hpp"
#include "game/state/game.hpp"

namespace velorin {
namespace {

// The values are the row numbers that activate receives, and leave_settings also uses
// PauseSettings and TitleSettings as cursor positions. They must follow the order in which the
// rows are listed.
enum TitleRow : std::size_t { TitlePlay = 0, TitleSettings = 1, TitleQuit = 2 };
enum PauseRow : std::size_t {
    PauseResume = 0,
    PauseRestart = 1,
    PauseSettings = 2,
    PauseSongs = 3
};
enum ResultsRow : std::size_t { ResultsAgain = 0, ResultsSongs = 1 };

}  // namespace

// A row past the end of the characters or songs does nothing, not even a cue: with 3 characters,
// row 3 is ignored. The title, pause and results menus queue their cue first, so an unmatched row
// there still sounds.
void Game::activate(std::size_t row) {
    switch (screen_) {
        case Screen::Title:
            cue(Cue::Confirm);
            if (row == TitlePlay) {
                open_characters();
            } else if (row == TitleSettings) {
                // leave_settings reads this to choose between the title and the pause menu, so it
                // is set on every way into the settings.
                previous_ = Screen::Title;
                show(Screen::Settings, settings_rows, 0);
            } else if (row == TitleQuit) {
                quit_ = true;
            }
            break;
        case Screen::Characters:
            if (row >= characters_.size()) break;
            cue(Cue::Confirm);
            character_ = row;
            // Choosing the character already in the settings writes nothing to the save directory.
            if (characters_[row].id != settings_.character) {
                settings_.character = characters_[row].id;
                save_settings();
            }
            open_songs();
            break;
        case Screen::Songs:
            if (row >= songs_.size()) break;
            // open_songs puts the cursor back on this row after the run.
            last_selected_ = row;
            cue(Cue::Confirm);
            // launch_song clears only the loading progress, so the timer has to be reset by its
            // callers.
            loading_timer_ = 0;
            launch_song(row);
            break;
        case Screen::Pause:
            cue(Cue::Confirm);
            if (row == PauseResume) {
                if (audio_) audio_->resume();
                show(Screen::Play, 0, 0);
            } else if (row == PauseRestart) {
                restart();
            } else if (row == PauseSettings) {
                previous_ = Screen::Pause;
                show(Screen::Settings, settings_rows, 0);
            } else if (row == PauseSongs) {
                open_songs();
            }
            break;
        case Screen::Results:
            cue(Cue::Confirm);
            if (row == ResultsAgain) {
                // finish_song and end_run both leave the song's index in place, which is what lets
                // the same song be launched again from here.
                if (session_song_) {
                    loading_timer_ = 0;
                    launch_song(*session_song_);
                }
            } else if (row == ResultsSongs) {
                open_songs();
            }
            break;
        case Screen::Settings:
            activate_settings(row);
            break;
        case Screen::Loading:
        case Screen::Play:
            break;
    }
}

// The row number is cast straight to a Setting, so the enumerators must stand in row order. Only
// Back and Fullscreen react to being activated; the other settings change through adjust_setting
// with a direction.
void Game::activate_settings(std::size_t row) {
    switch (static_cast<Setting>(row)) {
        case Setting::Back:
            cue(Cue::Back);
            leave_settings();
            break;
        case Setting::Fullscreen:
            adjust_setting(Setting::Fullscreen, +1);
            break;
        default:
            break;
    }
}

// The settings screen returns to the pause menu (cursor on its Settings row)
// or to the title (the run and its results are gone).
void Game::leave_settings() {
    // Opening the settings from the pause menu does not end the run, so the session is normally
    // still there to return to.
    if (previous_ == Screen::Pause && session_) {
        show(Screen::Pause, pause_rows, PauseSettings);
        return;
    }
    end_run();
    results_.reset();
    show(Screen::Title, title_rows, TitleSettings);
}

// Leaving the pause menu this way does the same as its Resume row, with a different cue. Title,
// Loading and Play ignore the request.
void Game::back() {
    switch (screen_) {
        case Screen::Characters:
            cue(Cue::Back);
            open_title();
            break;
        case Screen::Songs:
            cue(Cue::Back);
            show(Screen::Characters, characters_.size(), character_);
            break;
        case Screen::Pause:
            cue(Cue::Back);
            if (audio_) audio_->resume();
            show(Screen::Play, 0, 0);
            break;
        case Screen::Results:
            cue(Cue::Back);
            open_songs();
            break;
        case Screen::Settings:
            cue(Cue::Back);
            leave_settings();
            break;
        case Screen::Title:
        case Screen::Loading:
        case Screen::Play:
            break;
    }
}

void Game::open_characters() {
    show(Screen::Characters, characters_.size(), character_);
}

// The run must end before the list is shown, since end_run is what stops the song and frees its
// voices. The cursor returns to the last song picked in the list; launch_song called directly does
// not move it.
void Game::open_songs() {
    end_run();
    results_.reset();
    show(Screen::Songs, songs_.size(), last_selected_);
}

void Game::open_title() {
    end_run();
    results_.reset();
    show(Screen::Title, title_rows, 0);
}

// The session and clock stay as they are, so resuming needs only the audio and the play screen.
// Held piano keys are released in the play state and their voices silenced separately.
void Game::press_pause() {
    if (screen_ != Screen::Play) return;
    if (audio_) audio_->pause();
    if (session_) {
        if (PianoPlay* piano = session_->piano()) piano->release_all();
    }
    if (piano_voices_) piano_voices_->silence();
    show(Screen::Pause, pause_rows, 0);
}

// Changes apply to the live settings first and are compared with a copy at the end. A step that
// leaves everything equal gives no cue and no save.
void Game::adjust_setting(Setting setting, int direction) {
    const Settings before = settings_;
    switch (setting) {
        case Setting::Volume:
            settings_.volume = step_volume(settings_.volume, direction);
            if (audio_) audio_->set_volume(settings_.volume);
            if (piano_voices_) piano_voices_->set_gain(loudness(settings_.volume));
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
            // A saved sound that no instrument carries stays at position 0 and is stepped as if it
            // were the song default.
            std::size_t position = 0;
            for (std::size_t i = 0; i < instruments_.size(); ++i)
                if (instruments_[i].name == settings_.sound) position = i + 1;
            // Adding count - 1 is one step back without going below zero. With 3 instruments count
            // is 4, so stepping back from 0 gives (0 + 3) % 4 = 3, the last instrument.
            const auto step = static_cast<std::size_t>(direction < 0 ? count - 1 : 1);
            position = (position + step) % count;
            settings_.sound = position == 0 ? std::string() : instruments_[position - 1].name;
            break;
        }
        case Setting::Back:
            break;
    }
    if (settings_ == before) return;
    cue(Cue::Change);
    save_settings();
}

}  // namespace velorin
