#pragma once
// Loading a song file by its format: the one entry point for every tool and
// screen that opens a song the player picked.
#include <expected>
#include <filesystem>
#include <string>

#include "song/track/multisong/program.hpp"

namespace velorin {

// A Standard MIDI File by its extension (".mid" or ".midi", any case).
bool is_midi_file(const std::filesystem::path& path);

// The song program of a track document with its imports, or of a MIDI file
// converted as `midi::program` converts it.
[[nodiscard]] std::expected<SongProgram, ParseError> load_song_file(
    const std::filesystem::path& path);

}  // namespace velorin
