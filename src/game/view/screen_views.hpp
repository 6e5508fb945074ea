#pragma once
// What each screen shows, read from the game once per picture: small
// read-only views that the screens draw from. A view points into the game's
// parts and holds only until the game next changes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "character/character.hpp"
#include "game/calibration/phase.hpp"
#include "game/menu/rows.hpp"
#include "game/play/session.hpp"
#include "game/run/effects.hpp"
#include "game/run/results.hpp"
#include "game/songs/library.hpp"
#include "game/view/piano_keys.hpp"
#include "store/settings.hpp"

namespace velorin {

// The rows of a menu screen where they lie in the window, and its cursor.
struct MenuView {
    std::vector<MenuRow> rows;
    std::size_t cursor = 0;
    double running_time = 0;  // seconds since the game started; the highlight breathes with it
};

struct TitleView {
    MenuView menu;
};

struct CharactersView {
    MenuView menu;  // one row per character
    std::span<const Character> characters;
    std::size_t current = 0;  // the character chosen so far
};

// One song of the list as its row shows it.
struct SongLine {
    std::string_view title;
    songs::SongSource source = songs::SongSource::Assets;
    bool piano = false;                 // played in piano mode
    std::optional<std::uint32_t> best;  // the best score in that mode
    std::size_t notes = 0;
    float length = 0.0f;  // seconds
};

// The practice panel over the song list: the song's title, each row's label
// and value (none for Start) and the row under the cursor.
struct PracticePanelView {
    std::string_view title;
    std::vector<std::pair<std::string, std::string>> rows;
    std::size_t cursor = 0;
};

struct SongsView {
    MenuView menu;
    // One per row of `menu`, none for a row past the end of the list.
    std::vector<std::optional<SongLine>> lines;
    std::string_view player;  // the current character's name
    bool no_songs = false;
    std::size_t count = 0;  // songs in the list; the rows show a part when it is longer
    std::optional<PracticePanelView> practice;  // while the practice panel is open
};

struct SettingsView {
    MenuView menu;
    Settings settings;
    std::string sound;      // the piano sound's label
    float note_speed = 0;   // the fall time in use, chosen or configured
    std::size_t count = 0;  // rows of the screen; the window shows a part when it is longer
};

// The key bindings screen: the rows, the bound keys as the player reads them
// (the four lanes, then Pause), the row waiting for a key and a line about
// the last change.
struct KeysView {
    MenuView menu;
    std::array<std::string, 5> keys;
    std::optional<std::size_t> waiting;
    std::string note;
};

struct ResultsView {
    MenuView menu;
    const Results* results = nullptr;  // none before a run ended
};

struct PauseView {
    MenuView menu;
};

// The calibration screen: the metronome's mark, what the try has counted or
// found, and the rows it offers.
struct CalibrationView {
    MenuView menu;
    std::vector<CalibrationRow> rows;  // what each row of `menu` is
    CalibrationPart part = CalibrationPart::sound;
    CalibrationPhase phase = CalibrationPhase::ready;
    float glow = 0;  // the mark's brightness, 0..1
    // While running: 4, 3, 2, 1 over the count-in clicks; 0 before the first
    // click and once the clicks to tap have begun.
    int count_in = 0;
    std::size_t click = 0;       // clicks to tap reached so far, 0..24
    std::size_t clicks = 0;      // clicks to tap in all
    std::size_t taps = 0;        // taps counted so far
    TapSummary summary;          // once done
    std::int32_t offset_ms = 0;  // the part's offset in the settings now
};

struct LoadingView {
    float progress = 0.0f;  // 0 while unknown
    float seconds = 0.0f;   // spent loading
};

// The play picture: the run (none while its song still loads) over the
// current character's stage.
struct PlayView {
    const Character* character = nullptr;
    const Session* session = nullptr;
    const Effects* effects = nullptr;  // with the run only
    // Seconds the notes are drawn ahead of the song time, for a display that
    // shows them late (the visual offset); judgement keeps the song time.
    float visual_offset = 0.0f;
    float song_time = 0.0f;
    float fall_time = 0.0f;   // seconds a note takes to reach the strike line
    int count_in = 0;         // 3, 2, 1 while a resumed run counts in; else 0
    std::string_view title;   // the song's; empty while none is chosen
    std::string_view author;  // empty when unknown
    float length = 0.0f;      // seconds: where the song ends
    // Percent of the judged notes' worth (`shown_accuracy`) and the rank it
    // earns; both none before any note is judged.
    std::optional<double> accuracy;
    std::optional<Rank> rank;
    // The lanes' keys as the player reads them; an empty one shows D, F, J or K.
    std::array<std::string, 4> lane_keys;
    HitTiming hit_timing = HitTiming::early_late;  // what shows under the popup
    PianoKeysView piano_keys;                      // in piano mode
    // A practice run's choices ("75%  bars 9-12"), empty for a plain run, and
    // a loop's pass (from 1; 0 without a loop).
    std::string_view practice;
    bool practising = false;
    std::uint32_t loop = 0;

    // The song time the notes are drawn at.
    float notes_time() const { return song_time + visual_offset; }
};

}  // namespace velorin
