#include "game/songs/library.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <system_error>

#include "document/text.hpp"
#include "game/chart/build.hpp"
#include "game/chart/lanes.hpp"
#include "game/import/analysis.hpp"
#include "game/import/recording_song.hpp"
#include "io/escape.hpp"
#include "io/propagate.hpp"
#include "song/track/load/song_file.hpp"
#include "store/files.hpp"

namespace velorin::songs {

namespace {

// The path and the reason may echo a file's name or text: their control
// characters are written as escapes, so the line stays one line.
void skip(const std::filesystem::path& path, std::string_view why) {
    fmt::print(stderr, "Skipping {}: {}\n", io::escape_controls(path.string()),
               io::escape_controls(why));
}

std::string file_name_of(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    // Names that are not valid UTF-8 all become "song", so library keeps only the first of them.
    return is_valid_utf8(name) ? name : std::string("song");
}

// A song's chart and the mode it plays in by default, worked out from the
// one program loaded for it.
struct Charted {
    Chart chart;
    SongMode mode = SongMode::Lanes;
    bool piano = false;
};

// The chart settings, an error counting as none.
ChartSettings settings_or_none(const std::filesystem::path& path) {
    auto read = ChartSettings::for_song(path);
    return read ? *read : ChartSettings{};
}

// Why a file gives no song. A document without layers is no song and is
// skipped without a word.
struct NoSong {
    std::string why;
    bool silent = false;
};

[[nodiscard]] std::expected<Charted, NoSong> program_song_chart(
    const std::filesystem::path& path, std::expected<SongProgram, ParseError> program) {
    if (!program) return std::unexpected(NoSong{program.error().display()});
    if (program->document.sections.layers.entries.empty())
        return std::unexpected(NoSong{"the song has no layers", true});
    auto chart = program_chart(path, *program);
    if (!chart) return std::unexpected(NoSong{chart.error().display()});
    const bool piano = program->resolve_layer(chart_layer) != nullptr;
    const SongMode mode = piano ? song_mode(*program, settings_or_none(path)) : SongMode::Lanes;
    return Charted{*std::move(chart), mode, piano};
}

[[nodiscard]] std::expected<Charted, NoSong> recording_chart(
    const std::filesystem::path& path, const std::optional<std::filesystem::path>& cache) {
    auto analysis = recording::analyze(path, cache);
    if (!analysis) return std::unexpected(NoSong{analysis.error().display()});
    // The program the run will play: a recording it could not play (a path
    // the document cannot hold, a length past the limit) is no song.
    auto program = recording::program(path, analysis->length);
    if (!program) return std::unexpected(NoSong{std::move(program.error().display())});
    Chart chart = recording::chart(analysis->onsets, song_name(path), analysis->length);
    // Of the chart settings only the gap applies to the chart of a recording
    // (and the mode to its default mode); a settings error is ignored here.
    const ChartSettings settings = settings_or_none(path);
    if (settings.min_gap) chart = thin(chart, *settings.min_gap);
    return Charted{std::move(chart), SongMode::Lanes, false};
}

[[nodiscard]] std::expected<LibrarySong, NoSong> song_of(
    const std::filesystem::path& path, SongFormat format,
    const std::optional<std::filesystem::path>& cache) {
    if (files::is_dir(path)) return std::unexpected(NoSong{"it is a directory, not a song file"});
    VELORIN_TRY(charted, format.kind == SongFormat::Kind::Audio
                             ? recording_chart(path, cache)
                             : program_song_chart(path, load_song_file(path)));
    if (charted->chart.notes.empty()) return std::unexpected(NoSong{"the chart has no notes"});
    return LibrarySong{file_name_of(path), path, std::move(charted->chart), charted->mode,
                       charted->piano};
}

}  // namespace

std::filesystem::path user_songs(const std::filesystem::path& save_dir) {
    return save_dir / "songs";
}
std::filesystem::path onset_cache(const std::filesystem::path& save_dir) {
    return save_dir / "onset-cache";
}

std::optional<LibrarySong> load_song(const std::filesystem::path& path, SongFormat format,
                                     const std::optional<std::filesystem::path>& cache) {
    auto song = song_of(path, format, cache);
    if (song) return std::move(*song);
    if (!song.error().silent) skip(path, song.error().why);
    return std::nullopt;
}

[[nodiscard]] std::expected<LibrarySong, GameError> read_song(
    const std::filesystem::path& path, const std::optional<std::filesystem::path>& cache) {
    const auto format = SongFormat::of(path);
    if (!format) return std::unexpected(GameError{std::string(not_a_song_file)});
    auto song = song_of(path, *format, cache);
    if (!song) return std::unexpected(GameError{std::move(song.error().why)});
    return std::move(*song);
}

std::vector<Listing> scan_folder(const std::filesystem::path& folder, SongSource source,
                                 const std::optional<std::filesystem::path>& cache) {
    std::vector<std::pair<std::filesystem::path, SongFormat>> found;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    // The error_code forms do not throw. An error while walking ends the loop, and the files found
    // up to then are still loaded.
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (const auto format = SongFormat::of(it->path())) found.emplace_back(it->path(), *format);
    }
    // Directory order is unspecified, so sorting is what makes the list repeatable. The comparison
    // is by raw characters: "B.mid" comes before "a.mid".
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first.native() < b.first.native(); });
    std::vector<Listing> listings;
    for (const auto& [path, format] : found) {
        if (auto song = load_song(path, format, cache))
            listings.push_back(Listing{*std::move(song), source, format});
    }
    return listings;
}

std::vector<Listing> library(const std::filesystem::path& music,
                             const std::optional<std::filesystem::path>& save_dir,
                             const std::optional<std::filesystem::path>& extra) {
    std::optional<std::filesystem::path> cache;
    // Without a save directory the cache stays empty, and recordings are analysed with no cache
    // path.
    if (save_dir) cache = onset_cache(*save_dir);
    std::vector<Listing> all = scan_folder(music, SongSource::Assets, cache);
    if (save_dir) {
        auto imported = scan_folder(user_songs(*save_dir), SongSource::Imported, cache);
        all.insert(all.end(), std::make_move_iterator(imported.begin()),
                   std::make_move_iterator(imported.end()));
    }
    if (extra) {
        auto more = scan_folder(*extra, SongSource::Extra, cache);
        all.insert(all.end(), std::make_move_iterator(more.begin()),
                   std::make_move_iterator(more.end()));
    }
    std::vector<Listing> kept;
    std::set<std::string, std::less<>> seen;
    // Walks the scans in priority order: assets, then imported, then extra. If "a.mid" is in both
    // the music and the extra folder, the music one is kept. The set stores its own copy of the
    // name, so moving the listing afterwards does not disturb it.
    for (Listing& listing : all) {
        if (!seen.insert(listing.song.file_name).second) {
            skip(listing.song.path,
                 fmt::format("a song named {} is already listed", listing.song.file_name));
            continue;
        }
        kept.push_back(std::move(listing));
    }
    return kept;
}

namespace {

// A file of the imported songs folder written by an import, with what it
// replaced (set aside under "{name}.replaced" until the import is kept): an
// import that fails puts the folder back as it was.
class ImportedCopy {
  public:
    ImportedCopy() = default;
    ImportedCopy(const ImportedCopy&) = delete;
    ImportedCopy& operator=(const ImportedCopy&) = delete;
    ~ImportedCopy() { undo(); }

    // Copies `from` to `to` unless they are the same file; the copy keeps
    // the original's modification time, so that what is cached of the
    // original (a recording's onsets) serves the copy too.
    [[nodiscard]] std::expected<void, GameError> make(const std::filesystem::path& from,
                                                      const std::filesystem::path& to) {
        std::error_code ec;
        if (to == from || std::filesystem::equivalent(from, to, ec)) return {};
        if (files::is_file(to)) {
            std::filesystem::path aside = to;
            aside += ".replaced";
            std::filesystem::rename(to, aside, ec);
            if (ec)
                return std::unexpected(
                    GameError{fmt::format("cannot set {} aside: {}", to.string(), ec.message())});
            aside_ = std::move(aside);
        }
        path_ = to;
        if (auto copied = files::copy(from, to); !copied) return std::unexpected(copied.error());
        const auto written = std::filesystem::last_write_time(from, ec);
        if (!ec) std::filesystem::last_write_time(to, written, ec);
        return {};
    }

    // The import stands: what the copy replaced goes.
    void keep() {
        if (aside_) (void)files::remove_file(*aside_);
        aside_.reset();
        path_.reset();
    }

    // Removes the copy and brings back the file it replaced.
    void undo() {
        std::error_code ec;
        if (path_) std::filesystem::remove(*path_, ec);
        if (path_ && aside_) std::filesystem::rename(*aside_, *path_, ec);
        path_.reset();
        aside_.reset();
    }

  private:
    std::optional<std::filesystem::path> path_;   // written by this import
    std::optional<std::filesystem::path> aside_;  // what it replaced
};

}  // namespace

[[nodiscard]] std::expected<Listing, GameError> import_file(const std::filesystem::path& path,
                                                            const std::filesystem::path& save_dir) {
    const auto format = SongFormat::of(path);
    if (!format)
        return std::unexpected(GameError{fmt::format(
            "{} is no .track, MIDI or audio file (ogg, mp3, wav, flac)", path.string())});
    if (!path.has_filename())
        return std::unexpected(GameError{fmt::format("{} has no file name", path.string())});
    if (files::is_dir(path))
        return std::unexpected(
            GameError{fmt::format("{} is a directory, not a song file", path.string())});
    // The dropped file must be a playable song before anything is copied: its
    // readers refuse what is past their format's size limit, so nothing huge
    // is read whole or copied, and a refused drop leaves nothing behind.
    auto song = song_of(path, *format, onset_cache(save_dir));
    if (!song)
        return std::unexpected(
            GameError{fmt::format("{} is no playable song: {}", path.string(), song.error().why)});

    const std::filesystem::path folder = user_songs(save_dir);
    ImportedCopy song_copy;
    ImportedCopy settings_copy;
    if (auto copied = song_copy.make(path, folder / path.filename()); !copied)
        return std::unexpected(copied.error());
    if (const auto settings = ChartSettings::path_for(path)) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(*settings, ec)) {
            if (auto copied = settings_copy.make(*settings, folder / settings->filename()); !copied)
                return std::unexpected(copied.error());
        }
    }
    song_copy.keep();
    settings_copy.keep();
    song->path = folder / path.filename();
    return Listing{*std::move(song), SongSource::Imported, *format};
}

SongMode song_mode(const SongProgram& program, const ChartSettings& settings) {
    // An explicit setting wins over anything the document says, so it can also force Lanes on a
    // piece tagged for piano.
    if (settings.mode) return *settings.mode;
    const Meta& meta = program.document.meta;
    if (std::find(meta.tags.begin(), meta.tags.end(), "piano-mode") != meta.tags.end())
        return SongMode::Piano;
    std::string description = meta.description;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which bytes outside ASCII can be. A description such as "A Piano-Mode Piece in C"
    // then matches the search below.
    for (char& c : description) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (description.find("piano-mode piece") != std::string::npos) return SongMode::Piano;
    return SongMode::Lanes;
}

}  // namespace velorin::songs
