#pragma once
// Every song at one loudness: a rendered song's mix is measured and played
// at the gain that brings it to the target, with a look-ahead limiter that
// keeps its peaks under the ceiling instead of letting the mix clip.
#include <cstdint>
#include <optional>
#include <span>

#include "audio/mixer/level_curve.hpp"
#include "audio/render/loudness_meter.hpp"

namespace velorin {

struct RenderedSong;

inline constexpr double target_loudness_lufs = -16.0;
inline constexpr double true_peak_ceiling_dbtp = -1.0;

// A quieter song is raised by at most this much (a near-silent one would
// otherwise turn into hiss), a louder one lowered by as much.
inline constexpr double max_level_gain_db = 30.0;

struct SongLevel {
    LoudnessReading measured;  // the song's own mix, as the author hears it
    LoudnessReading levelled;  // the mix as it plays
    double gain_db = 0.0;      // the loudness gain; the limiter takes off more at peaks
    LevelCurve curve;
};

// The limiter's look-ahead: gain reduction starts this many frames before a
// peak (about 1.5 ms) and is complete when it arrives.
inline constexpr std::size_t limiter_lookahead_frames = 64;
// After a peak the gain recovers with this time constant.
inline constexpr double limiter_release_seconds = 0.1;

// The gain curve that plays an interleaved stereo mix at `gain` with no
// sample above `ceiling` (linear): the loudness gain where the mix stays
// under it, less ahead of and after louder peaks.
LevelCurve limiter_curve(std::span<const float> stereo, float gain, float ceiling);

// The mix as the curve plays it, through the mix's soft clip.
void apply_level(std::span<float> stereo, const LevelCurve& curve);

// Measures the song's mix as playback starts it and sets `song.level`: the
// gain to the target loudness and the limiter curve, adjusted until the
// levelled mix measures within 0.2 LU of the target and its true peak stays
// under the ceiling. Leaves the level unset (the song plays at gain 1) when
// the mix is silent or cannot be measured.
void level_song(RenderedSong& song);

}  // namespace velorin
