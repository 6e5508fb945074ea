/*
 * Picks the loader for a song file by its extension alone, without looking at the contents.
 */
#include "song/track/load/song_file.hpp"

#include <utility>

#include "song/track/midi/convert.hpp"

namespace velorin {

bool is_midi_file(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // Folding A to Z by hand keeps the locale out of it; SONG.MID yields .mid and matches.
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return extension == ".mid" || extension == ".midi";
}

[[nodiscard]] std::expected<SongProgram, ParseError> load_song_file(
    const std::filesystem::path& path) {
    if (is_midi_file(path)) return midi::program(path);
    return SongProgram::load(path);
}

}  // namespace velorin
