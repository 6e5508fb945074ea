#pragma once
// The screens of the game and the short interface tones its menus play.
#include <cstdint>

namespace velorin {

enum class Screen : std::uint8_t {
    Title = 0,
    Characters = 1,
    Songs = 2,
    Loading = 3,
    Play = 4,
    Pause = 5,
    Results = 6,
    Settings = 7,
    Calibration = 8,
    Keys = 9,  // the key bindings, opened from the settings
};

// The index of each cue is the index of its tone in `Audio::cue_tones`.
enum class Cue : std::uint8_t {
    Move = 0,     // cursor moved
    Confirm = 1,  // a row activated
    Back = 2,     // back to the previous screen
    Change = 3,   // a value changed, a mode toggled
};

// The rows of the settings screen, in their order.
enum class Setting : std::uint8_t {
    Volume = 0,
    Fullscreen = 1,
    NoteOffset = 2,
    Difficulty = 3,
    PianoSound = 4,
    KeyLabels = 5,
    KeyboardLayout = 6,
    MelodyInBacking = 7,
    WaitForKeys = 8,
    NoteSpeed = 9,
    HitTiming = 10,
    VisualOffset = 11,
    CalibrateOffset = 12,  // opens the calibration screen
    Keys = 13,             // opens the key bindings screen
    Back = 14,
};

inline constexpr std::uint32_t title_rows = 3;
inline constexpr std::uint32_t pause_rows = 4;
inline constexpr std::uint32_t results_rows = 2;
inline constexpr std::uint32_t settings_rows = 15;

}  // namespace velorin
