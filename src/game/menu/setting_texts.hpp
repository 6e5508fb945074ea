#pragma once
// The values of the settings screen as it shows them, and the steps of the
// settings the player adjusts.
#include <cstdint>
#include <string>

#include "store/difficulty.hpp"
#include "store/settings.hpp"

namespace velorin {

// "{percent}%" with the volume × 100 rounded.
std::string volume_text(float volume);
// The offset with its sign always written, then " ms": "+5 ms", "-10 ms", "+0 ms".
std::string offset_text(std::int32_t ms);
// "Easy", "Normal" or "Hard".
std::string difficulty_text(Difficulty difficulty);

// "Letters", "Notes" or "Off".
std::string key_labels_text(KeyLabels labels);
// "Zig-zag" or "Rows".
std::string keyboard_layout_text(KeyboardLayout layout);
// "Off", "Quiet" or "On".
std::string melody_text(MelodyInBacking melody);
// "Off", "Early/late" or "Milliseconds".
std::string hit_timing_text(HitTiming timing);
// The fall time with one decimal: "1.5 s".
std::string note_speed_text(float seconds);

// The volume one step (0.05) up or down, clamped to 0..1 and kept on the
// 0.05 grid: 0.98 raised gives 1.0, 0.03 lowered gives 0.0.
float step_volume(float volume, int direction);
// The note offset 5 ms up or down, clamped to −200..200.
std::int32_t step_offset(std::int32_t ms, int direction);
// One difficulty easier or harder, without wrapping around.
Difficulty step_difficulty(Difficulty difficulty, int direction);
// The fall time 0.1 s up or down, clamped to 0.5..3.0 and kept on the 0.1 grid.
float step_note_speed(float seconds, int direction);
// The next (or previous) of an enum's `count` values, wrapping around.
template <typename Enum>
Enum step_cycle(Enum value, int count, int direction) {
    const int next = ((static_cast<int>(value) + direction) % count + count) % count;
    return static_cast<Enum>(next);
}

}  // namespace velorin
