#pragma once
// A song played slower or faster at its own pitch: every tempo of the program
// is scaled, so notes, swing and humanize (all in beats) keep their place in
// the music; recordings go through the time stretcher instead.
#include <expected>
#include <string>
#include <string_view>

#include "game/chart/chart.hpp"
#include "game/game_error.hpp"

namespace velorin {

struct SongProgram;

// Practice speeds outside this range are refused.
inline constexpr float min_play_speed = 0.25f;
inline constexpr float max_play_speed = 4.0f;

// Reads a speed such as "0.75"; "speed must be a number from 0.25 to 4" for
// anything else.
[[nodiscard]] std::expected<float, GameError> parse_speed(std::string_view text);

// Scales every song's tempo (a ramp's ends, a map's points, the bpm a jump
// sets) by `speed`. With `stretch_recordings` the recordings the sounds play
// are stretched by 1 / speed as well, so that a recording (which has no
// notes to move) follows the tempo.
void scale_speed(SongProgram& program, float speed, bool stretch_recordings);

// The chart at `speed`: every time (and the length) divided by it.
Chart chart_at_speed(Chart chart, float speed);

}  // namespace velorin
