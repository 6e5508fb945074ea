#pragma once
// The onset cache file: "onsets 1", "length {seconds}", then one
// "{time} {pitch} {strength}" line per onset, every number in the shortest
// text that reads back as the same 32-bit float.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "game/import/analysis.hpp"

namespace velorin::recording {

// No cache file this large was written by the game (an hour of recording
// holds a few hundred kilobytes of onsets); a larger one is recomputed.
inline constexpr std::uintmax_t max_cache_bytes = std::uintmax_t{16} << 20;

// "{name}-{size}-{mtime}.onsets": the recording's file name ("audio" when it
// has none or it is not valid UTF-8), its size in bytes and its modification
// time in whole seconds since 1970 (both 0 when they cannot be read), so an
// edited recording gets a new cache file.
std::string cache_file_name(const std::filesystem::path& recording);

std::string cache_text(const Analysis& analysis);

// A cache is believed only when it could be the analysis of its recording:
// its length within this many seconds of the recording's own (the header's
// frames over rate, or the decoded length), ...
inline constexpr double cache_length_tolerance = 0.005;
// ... and no more onsets than one per this many seconds on average (the
// detector merges onsets far closer than that).
inline constexpr double cache_onset_spacing = 0.01;

// True when `analysis` holds a finite length within the tolerance of
// `seconds`, onset times that are finite, ascending and inside [0, length],
// and no more onsets than the spacing allows.
bool fits_recording(const Analysis& analysis, double seconds);

// The analysis a cache text holds, or nothing when the text is not exactly
// the layout above (another version, a truncated line, a stray word).
std::optional<Analysis> parse_cache(std::string_view text);

}  // namespace velorin::recording
