#pragma once
// The song program of any song file: a track document, a converted MIDI file,
// or the generated program that plays an audio recording.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "game/game_error.hpp"
#include "song/track/multisong/program.hpp"

namespace velorin {

// Recordings are analysed through the onset cache in `onset_cache` when given.
// A file of no song format fails with "not a song file (.track, .mid/.midi,
// .ogg/.mp3/.wav/.flac)".
[[nodiscard]] std::expected<SongProgram, GameError> song_program_of(
    const std::filesystem::path& path, const std::optional<std::filesystem::path>& onset_cache);

}  // namespace velorin
