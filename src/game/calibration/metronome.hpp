#pragma once
// The calibration's metronome: a steady click at 100 bpm, four clicks that
// count in and then the 24 the player taps to, made by the game's own
// synthesiser from a short track document.
#include <cstddef>
#include <expected>
#include <string>

#include "game/game_error.hpp"
#include "song/track/multisong/program.hpp"

namespace velorin::metronome {

inline constexpr double bpm = 100.0;
inline constexpr double beat_seconds = 60.0 / bpm;
inline constexpr std::size_t count_in_clicks = 4;
inline constexpr std::size_t measured_clicks = 24;
inline constexpr std::size_t clicks = count_in_clicks + measured_clicks;

// Click `index` (0 is the first count-in click) in seconds of the click track.
constexpr double click_time(std::size_t index) {
    return static_cast<double>(index) * beat_seconds;
}

// A tap is matched to the click nearest to it, so the last one is heard
// until half a beat after it; then the measurement is over.
inline constexpr double end_time = click_time(clicks - 1) + beat_seconds / 2;

// The click track as a track document: one short click per beat, the
// count-in ones a fifth higher.
std::string track_text();

// The click track loaded; the error's text when it does not load.
[[nodiscard]] std::expected<SongProgram, GameError> program();

}  // namespace velorin::metronome
