#pragma once
// The library cache: what the song list needs of each song file (its title,
// author, length, tempo, notes per difficulty and mode, or why it is no song),
// kept in the save directory with the file's size and modification time, so
// that a start with a large library reads again only the files that changed.
// A cache that cannot be read, or was written by another version or with
// other note gaps, is rebuilt without a word.
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/config.hpp"
#include "game/songs/library.hpp"

namespace velorin::songs {

inline constexpr std::string_view library_cache_file = "library.cache";
// A cache larger than this is not read (and so rebuilt).
inline constexpr std::size_t library_cache_limit = std::size_t{64} << 20;

// How notes are counted per difficulty: the note gaps of easy, normal and
// hard. Counts cached under other gaps are not used.
struct NoteCounting {
    std::array<std::optional<float>, 3> gaps{};

    static NoteCounting of(const Config& config);
    // "0.25 0.12 -": how the cache names the gaps.
    std::string text() const;
    std::array<std::uint32_t, 3> count(const Chart& chart) const;
};

// A file as the cache last saw it, with its chart settings file.
struct FileStamp {
    std::uintmax_t size = 0;
    std::int64_t modified_ns = 0;
    std::int64_t settings_modified_ns = -1;  // -1: no chart settings file

    bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> stamp_of(const std::filesystem::path& path);

// What was decided of one file: its song (without the chart's notes), or
// why it is none.
struct CacheEntry {
    FileStamp stamp;
    std::optional<LibrarySong> song;
    NoSong skipped;
};

class LibraryCache {
  public:
    explicit LibraryCache(NoteCounting counting) : counting_(std::move(counting)) {}

    // The cache in `text`, or an empty one when the text is no cache of this
    // version and counting; lines that do not fit are left out.
    static LibraryCache parse(std::string_view text, const NoteCounting& counting);
    std::string serialize() const;

    // The entry of `path` while its file still has `stamp`.
    const CacheEntry* find(const std::filesystem::path& path, const FileStamp& stamp) const;
    void put(const std::filesystem::path& path, CacheEntry entry);
    std::size_t size() const { return entries_.size(); }

  private:
    NoteCounting counting_;
    std::map<std::string, CacheEntry, std::less<>> entries_;  // by path
};

// What a start reads: `total` files, `done` of them so far (read by the
// window while the workers read).
struct ReadProgress {
    std::atomic<std::size_t> done{0};
    std::atomic<std::size_t> total{0};

    // The reader: the songs of the files before the first one still being
    // read, in library order, for the list to show while it fills.
    void publish(std::vector<Listing> listed);
    // The game: what was published since it last looked.
    std::optional<std::vector<Listing>> take();

  private:
    std::mutex mutex_;
    std::optional<std::vector<Listing>> listed_;
};

// The library as `library` lists it, through the cache in `save_dir`: the
// files the cache holds unchanged are listed from it, the others are read on
// worker threads; the cache is written back when anything changed (a file
// that is gone leaves it).
std::vector<Listing> cached_library(const std::filesystem::path& music,
                                    const std::filesystem::path& save_dir,
                                    const std::optional<std::filesystem::path>& extra,
                                    const NoteCounting& counting, ReadProgress* progress = nullptr);

}  // namespace velorin::songs
