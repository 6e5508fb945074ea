#pragma once
// The one limit on how long a song may last, shared by everything that reads
// a song's length: checking a track, building its chart, rendering it and
// playing it. Rendering keeps a whole song in memory, so the limit is what
// bounds a render, and far above the length of any piece of music. Defined
// with the song loader (song/track/load), which links the expansion.
#include <expected>
#include <string>
#include <string_view>

#include "song/track/format/track_error.hpp"
#include "song/track/multisong/program.hpp"

namespace velorin {

// Seconds a song may last at most: 30 minutes.
inline constexpr double max_song_seconds = 30.0 * 60.0;

// "song '{name}' lasts longer than the limit of 1800 s" (the name shortened).
std::string song_too_long(std::string_view song);

// Nothing when `seconds` is within the limit, else song_too_long as a
// document error. NaN is too long.
[[nodiscard]] std::expected<void, track::TrackError> check_song_seconds(std::string_view song,
                                                                        double seconds);

// The song's length in seconds at its own tempo (its stated length, else its
// latest note end), checked against the limit; "unknown song '{}'" when the
// program has no song of that name.
[[nodiscard]] std::expected<double, track::TrackError> checked_song_seconds(
    const SongProgram& program, std::string_view song);

}  // namespace velorin
