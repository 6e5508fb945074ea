#pragma once
// The one-line report of loading a track file, as `velorin-track check`
// prints it. Kept apart from the program header so that command-line code
// can use it without the document types. Defined with the song loader
// (song/track/load), which links the expansion for song lengths.
#include <filesystem>
#include <string>

namespace velorin {

struct TrackCheck {
    bool ok = false;
    // "{shown}: ok, entry {song}, {n} songs, {n} layers, {n} sounds" or
    // "{shown}: {error}".
    std::string line;
};

// Loads the file as a song program; `shown` is how the report names it.
TrackCheck check_track_file(const std::filesystem::path& path, const std::string& shown);

}  // namespace velorin
