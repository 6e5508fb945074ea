#pragma once
// Where the text of a track document comes from: a built-in "std:" bank, a
// URL (refused: this program does not download), or a file.
#include <expected>
#include <string>
#include <string_view>

#include "song/track/format/track_error.hpp"

namespace velorin::track {

// Documents are tens of kilobytes; anything far larger is not a track.
inline constexpr std::size_t kMaxSourceBytes = 64u << 20;

// The text of the source, or `ImportRead` / `ImportDownload`. Files must be
// regular files holding valid UTF-8.
[[nodiscard]] std::expected<std::string, TrackError> read_source(std::string_view path);

// The text of a song file itself, read as above; it is no import, so a
// failure is the reader's reason alone ("No such file or directory").
[[nodiscard]] std::expected<std::string, TrackError> read_song_source(std::string_view path);

}  // namespace velorin::track
