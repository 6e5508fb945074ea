#pragma once
// The song library: every playable song of the assets' music folder, the
// player's imported songs and an extra folder, each file with its chart. A
// file that cannot be loaded, or whose chart is empty, is reported on
// standard error and skipped; nothing here stops the game.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/chart/chart.hpp"
#include "game/chart/settings.hpp"
#include "game/game_error.hpp"
#include "game/import/song_format.hpp"
#include "song/track/multisong/program.hpp"

// The library's song (a playable file with its chart) is `songs::LibrarySong`, apart
// from the song of a track document's Songs section.
namespace velorin::songs {

struct LibrarySong {
    std::string file_name;  // with extension; "song" when it is not valid text
    std::filesystem::path path;
    Chart chart;
    // Worked out when the song is loaded, from the same program as the chart.
    SongMode default_mode = SongMode::Lanes;
    // Piano mode plays the song's Lead layer: a song without one (every
    // recording) plays in lanes only.
    bool piano = true;

    // The song's default play mode: its chart settings' mode, else the
    // program's own (see `song_mode`).
    SongMode mode() const { return default_mode; }
};

enum class SongSource : std::uint8_t { Assets, Imported, Extra };

struct Listing {
    LibrarySong song;
    SongSource source = SongSource::Assets;
    SongFormat format;
};

// The folders inside the save directory: imported songs and the onset cache.
std::filesystem::path user_songs(const std::filesystem::path& save_dir);
std::filesystem::path onset_cache(const std::filesystem::path& save_dir);

// The songs of the music folder, then of the save directory's songs folder,
// then of the extra folder, without repeated file names (the first wins:
// "Skipping {path}: a song named {file name} is already listed").
std::vector<Listing> library(const std::filesystem::path& music,
                             const std::optional<std::filesystem::path>& save_dir,
                             const std::optional<std::filesystem::path>& extra);

// The songs of one folder (not recursive), in the byte order of their paths;
// a folder that cannot be read gives none.
std::vector<Listing> scan_folder(const std::filesystem::path& folder, SongSource source,
                                 const std::optional<std::filesystem::path>& cache);

// One song file with its chart; nothing (after a "Skipping {path}: …" line)
// when it cannot be loaded or charted or has no notes.
std::optional<LibrarySong> load_song(const std::filesystem::path& path, SongFormat format,
                                     const std::optional<std::filesystem::path>& cache);

// One song file with its chart, or why it is no playable song; the format
// comes from the file's extension.
[[nodiscard]] std::expected<LibrarySong, GameError> read_song(
    const std::filesystem::path& path, const std::optional<std::filesystem::path>& cache);

// Copies a dropped file (and its "{stem}.chart.cfg") into the imported songs
// folder, never onto itself, and loads the copy.
[[nodiscard]] std::expected<Listing, GameError> import_file(const std::filesystem::path& path,
                                                            const std::filesystem::path& save_dir);

// The settings' mode, else Piano when the document's tags hold exactly
// "piano-mode" or its description (in lower case) contains "piano-mode
// piece", else Lanes.
SongMode song_mode(const SongProgram& program, const ChartSettings& settings);

}  // namespace velorin::songs
