#pragma once
// The song library: every playable song of the assets' music folder, the
// player's imported songs and an extra folder, each file with its chart. A
// file that cannot be loaded, or whose chart is empty, is reported on
// standard error and skipped; nothing here stops the game.
#include <array>
#include <cstdint>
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
#include "store/difficulty.hpp"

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
    // The slowest and fastest tempo of the entry song over its length, in
    // beats per minute; 0 when the song states none (a recording).
    float bpm_low = 0;
    float bpm_high = 0;
    // The file's modification time (seconds since the epoch): "recently
    // added" sorts by it.
    std::int64_t added = 0;
    // The chart's notes at easy, normal and hard (thinned as `chart_for`
    // thins them), counted when the song is listed.
    std::array<std::uint32_t, 3> difficulty_notes{};
    // False for a song listed from the library cache: its chart's notes are
    // read when it is played (`SongLibrary::chart_song`); its note counts are
    // known.
    bool charted = true;

    std::size_t notes_at(Difficulty difficulty) const {
        return difficulty_notes[static_cast<std::size_t>(difficulty)];
    }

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

// A file of a song folder that may hold a song.
struct SongFile {
    std::filesystem::path path;
    SongFormat format;
    SongSource source = SongSource::Assets;
};

// Why a file gives no song. A document without layers is no song and is
// skipped without a word.
struct NoSong {
    std::string why;
    bool silent = false;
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

// The song files of one folder (not recursive), in the byte order of their
// paths; a folder that cannot be read gives none.
std::vector<SongFile> song_files(const std::filesystem::path& folder, SongSource source);
// The song files of the music folder, then of the save directory's songs
// folder, then of the extra folder.
std::vector<SongFile> library_files(const std::filesystem::path& music,
                                    const std::optional<std::filesystem::path>& save_dir,
                                    const std::optional<std::filesystem::path>& extra);
// The listings without repeated file names, the first kept; each one left
// out is said ("Skipping {path}: a song named {file name} is already listed").
std::vector<Listing> first_of_each_name(std::vector<Listing> all);

// One song file checked and charted: the song, or why it is none (nothing is printed).
[[nodiscard]] std::expected<LibrarySong, NoSong> song_of(
    const std::filesystem::path& path, SongFormat format,
    const std::optional<std::filesystem::path>& cache);
// "Skipping {path}: {why}" on standard error, control characters escaped.
void skip(const std::filesystem::path& path, std::string_view why);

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
