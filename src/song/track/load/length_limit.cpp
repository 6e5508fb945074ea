/*
 * Turns a named song's length into seconds through its own tempo and refuses the song when that
 * exceeds max_song_seconds.
 */
#include "song/track/multisong/length_limit.hpp"

#include <fmt/format.h>

#include <optional>

#include "io/propagate.hpp"
#include "song/track/format/values.hpp"

namespace velorin {

std::string song_too_long(std::string_view song) {
    return fmt::format("song '{}' lasts longer than the limit of {:g} s", track::excerpt(song),
                       max_song_seconds);
}

[[nodiscard]] std::expected<void, track::TrackError> check_song_seconds(std::string_view song,
                                                                        double seconds) {
    // A song exactly at the limit passes, while a NaN length fails the comparison and is refused.
    if (seconds <= max_song_seconds) return {};
    return std::unexpected(track::TrackError::document(song_too_long(song)));
}

[[nodiscard]] std::expected<double, track::TrackError> checked_song_seconds(
    const SongProgram& program, std::string_view song) {
    const Song* found = program.resolve_song(song);
    const std::optional<float> length = program.song_length(song);
    // Both results come from resolving the same name and both are dereferenced below, so a missing
    // one has to end here.
    if (!found || !length)
        return std::unexpected(
            track::TrackError::document(fmt::format("unknown song '{}'", track::excerpt(song))));
    const double seconds = found->tempo.resolve(std::nullopt, *length).seconds_at(*length);
    VELORIN_TRY(ok, check_song_seconds(song, seconds));
    return seconds;
}

}  // namespace velorin
