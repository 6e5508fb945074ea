#pragma once
// The autopilot plays a run by itself (for demonstrations and recordings): it
// presses each note near, but not exactly at, its time, and leaves a few notes
// unplayed, so that a run shows every grade.
#include <array>
#include <cstddef>

namespace velorin {

class Play;

// The time at which the autopilot presses note `index` (its chart position).
float autopilot_target(std::size_t index, float note_time);

// Whether the autopilot leaves note `index` unplayed.
bool autopilot_skips(std::size_t index);

// The lanes the autopilot presses in the step at `clock`: a lane presses when its
// next unjudged note has a target time t with 0 <= clock - t < 0.025 s.
std::array<bool, 4> autopilot_lanes(const Play& play, float clock);

}  // namespace velorin
