/*
 * Picks a loader by the file's extension. Track and MIDI files load directly, while a recording is
 * analysed first because its generated document needs a length.
 */
#include "game/import/song_program.hpp"

#include "game/import/analysis.hpp"
#include "game/import/recording_song.hpp"
#include "game/import/song_format.hpp"
#include "io/propagate.hpp"
#include "song/track/load/song_file.hpp"

namespace velorin {

[[nodiscard]] std::expected<SongProgram, GameError> song_program_of(
    const std::filesystem::path& path, const std::optional<std::filesystem::path>& onset_cache) {
    const auto format = SongFormat::of(path);
    if (!format) return std::unexpected(GameError{std::string(not_a_song_file)});
    if (format->kind != SongFormat::Kind::Audio) {
        auto program = load_song_file(path);
        if (!program) return std::unexpected(program.error());
        return std::move(*program);
    }
    VELORIN_TRY(analysis, recording::analyze(path, onset_cache));
    // Only the length is used here; with a cache folder, the onsets stay on disk for later calls.
    return recording::program(path, analysis->length);
}

}  // namespace velorin
