/*
 * Checks a track file by loading it as a program and then measuring each song, and returns a pass
 * flag with a one-line report that names the file as `shown`, not by its path.
 */
#include "song/track/multisong/check_report.hpp"

#include <fmt/format.h>

#include "song/track/multisong/length_limit.hpp"
#include "song/track/multisong/program.hpp"

namespace velorin {

TrackCheck check_track_file(const std::filesystem::path& path, const std::string& shown) {
    auto program = SongProgram::load(path);
    if (!program) return {false, fmt::format("{}: {}", shown, program.error().display())};
    const auto& sections = program->document.sections;
    // A song that render and play would refuse for its length fails here too.
    for (const auto& song : sections.songs.entries) {
        // Only success matters here, so the seconds are dropped; the first song that fails ends
        // the check, and later ones go unreported.
        if (auto seconds = checked_song_seconds(*program, song.name); !seconds) {
            return {false, fmt::format("{}: {}", shown, seconds.error().display())};
        }
    }
    return {true, fmt::format("{}: ok, entry {}, {} songs, {} layers, {} sounds", shown,
                              program->entry, sections.songs.entries.size(),
                              sections.layers.entries.size(), sections.sounds.entries.size())};
}

}  // namespace velorin
