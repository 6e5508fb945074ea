/*
 * Lists the song library without reading unchanged files again. Each song file is stamped with its
 * size and modification times and looked up in a text cache from the save directory; the files
 * without a matching entry are read and charted on worker threads. The calling thread meanwhile
 * publishes the part of the list that is ready through `ReadProgress`, then joins the workers,
 * builds the whole list in file order and writes the cache back if its text changed. Vectors
 * indexed like the file list tie the stages together, and a cached song carries note counts but no
 * notes.
 */
#include "game/songs/library_cache.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <future>
#include <set>
#include <thread>
#include <utility>

#include "game/chart/lanes.hpp"
#include "game/chart/settings.hpp"
#include "io/escape.hpp"
#include "io/read_file.hpp"
#include "store/files.hpp"

namespace velorin::songs {
namespace {

constexpr std::string_view header = "velorin-library 1";
// Both kinds of line begin with five fields: kind, path, size and two modification times. A song
// adds twelve and a skip adds two, so `line_of` and `entry_of` must change together with these
// counts.
constexpr std::size_t song_fields = 17;
constexpr std::size_t skip_fields = 7;
constexpr unsigned max_workers = 8;

// Empty fields are kept, so positions stay fixed: "a\t\tb" gives "a", "" and "b". A line without a
// tab is one field.
std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return fields;
        line.remove_prefix(tab + 1);
    }
}

// The whole text must be one number that fits the type: "12x", an empty field and an overflowing
// value all give nothing.
template <typename Number>
std::optional<Number> number(std::string_view text) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || text.empty()) return std::nullopt;
    return value;
}

std::optional<FileStamp> stamp_fields(std::string_view size, std::string_view modified,
                                      std::string_view settings) {
    const auto s = number<std::uintmax_t>(size);
    const auto m = number<std::int64_t>(modified);
    const auto c = number<std::int64_t>(settings);
    if (!s || !m || !c) return std::nullopt;
    return FileStamp{*s, *m, *c};
}

// Reads back one line of `line_of`. Whatever does not fit exactly gives nothing, which costs only
// a new read of that song file.
std::optional<std::pair<std::string, CacheEntry>> entry_of(std::string_view line) {
    const std::vector<std::string_view> f = fields_of(line);
    // Checked before the stamp fields f[2] to f[4] are touched; the exact count for each kind is
    // checked further down.
    if (f.size() < 5) return std::nullopt;
    const auto stamp = stamp_fields(f[2], f[3], f[4]);
    if (!stamp) return std::nullopt;
    std::string path = io::unescape_controls(f[1]);
    if (path.empty()) return std::nullopt;
    CacheEntry entry{*stamp, std::nullopt, {}};
    if (f[0] == "skip" && f.size() == skip_fields && (f[5] == "0" || f[5] == "1")) {
        entry.skipped = NoSong{io::unescape_controls(f[6]), f[5] == "1"};
        return std::pair{std::move(path), std::move(entry)};
    }
    if (f[0] != "song" || f.size() != song_fields) return std::nullopt;
    const auto length = number<float>(f[8]);
    const auto low = number<float>(f[9]);
    const auto high = number<float>(f[10]);
    const auto easy = number<std::uint32_t>(f[11]);
    const auto normal = number<std::uint32_t>(f[12]);
    const auto hard = number<std::uint32_t>(f[13]);
    const auto added = number<std::int64_t>(f[16]);
    if (!length || !low || !high || !easy || !normal || !hard || !added) return std::nullopt;
    if ((f[14] != "lanes" && f[14] != "piano") || (f[15] != "0" && f[15] != "1"))
        return std::nullopt;
    if (*normal == 0) return std::nullopt;  // a listed song has notes
    LibrarySong song;
    song.file_name = io::unescape_controls(f[5]);
    song.path = path;
    song.chart.title = io::unescape_controls(f[6]);
    song.chart.author = io::unescape_controls(f[7]);
    song.chart.length = *length;
    song.bpm_low = *low;
    song.bpm_high = *high;
    song.difficulty_notes = {*easy, *normal, *hard};
    song.default_mode = f[14] == "piano" ? SongMode::Piano : SongMode::Lanes;
    song.piano = f[15] == "1";
    song.added = *added;
    // The line holds counts but no notes, so the song must not pass for one whose chart is loaded.
    song.charted = false;
    entry.song = std::move(song);
    return std::pair{std::move(path), std::move(entry)};
}

// Names and texts are escaped because a raw tab or newline in them would split the line. Floats
// are written in fmt's shortest form that reads back to the same value, so an unchanged entry
// gives the same bytes again.
std::string line_of(const std::string& path, const CacheEntry& entry) {
    const FileStamp& s = entry.stamp;
    const std::string stamp = fmt::format("{}\t{}\t{}\t{}", io::escape_controls(path), s.size,
                                          s.modified_ns, s.settings_modified_ns);
    if (!entry.song) {
        return fmt::format("skip\t{}\t{}\t{}\n", stamp, entry.skipped.silent ? 1 : 0,
                           io::escape_controls(entry.skipped.why));
    }
    const LibrarySong& song = *entry.song;
    return fmt::format("song\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\n", stamp,
                       io::escape_controls(song.file_name), io::escape_controls(song.chart.title),
                       io::escape_controls(song.chart.author), song.chart.length, song.bpm_low,
                       song.bpm_high, song.difficulty_notes[0], song.difficulty_notes[1],
                       song.difficulty_notes[2],
                       song.piano && song.default_mode == SongMode::Piano ? "piano" : "lanes",
                       song.piano ? 1 : 0, song.added);
}

// Widened before multiplying, so that the product is 64-bit: 2 s and 5 ns give 2000000005.
std::int64_t modified_ns(const struct stat& info) {
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

// The cached form of a song read now (its notes counted): the song without
// the chart's notes.
CacheEntry entry_for(const FileStamp& stamp, std::expected<LibrarySong, NoSong>& read,
                     const NoteCounting& counting) {
    // A failed read is cached too, with its reason. For a song the counts are stored in `read`
    // itself, so the charted song the caller keeps has them as well as the cached copy.
    if (!read) return {stamp, std::nullopt, read.error()};
    read->difficulty_notes = counting.count(read->chart);
    LibrarySong cached = *read;
    cached.chart.notes = {};
    cached.charted = false;
    return {stamp, std::move(cached), {}};
}

}  // namespace

// Replaces a list that has not been taken yet: the taker gets the latest one, not each in turn.
void ReadProgress::publish(std::vector<Listing> listed) {
    const std::lock_guard lock(mutex_);
    listed_ = std::move(listed);
}

// Leaves nothing behind, so a second call gives nothing until the next `publish`.
std::optional<std::vector<Listing>> ReadProgress::take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(listed_, std::nullopt);
}

NoteCounting NoteCounting::of(const Config& config) {
    NoteCounting counting;
    for (Difficulty difficulty : all_difficulties)
        counting.gaps[static_cast<std::size_t>(difficulty)] = config.min_gap(difficulty);
    return counting;
}

// Part of the cache's first line: gaps of 4, 2 and none give "4 2 -". Other gaps give another
// text, and counts made with the old ones are then not reused.
std::string NoteCounting::text() const {
    std::string text;
    for (const auto& gap : gaps) {
        if (!text.empty()) text += ' ';
        text += gap ? fmt::format("{}", *gap) : std::string("-");
    }
    return text;
}

std::array<std::uint32_t, 3> NoteCounting::count(const Chart& chart) const {
    std::array<std::uint32_t, 3> counts{};
    for (std::size_t i = 0; i < gaps.size(); ++i) {
        // Each difficulty thins the full chart, not the result of the one before; without a gap
        // all notes count.
        const std::size_t notes = gaps[i] ? thin(chart, *gaps[i]).notes.size() : chart.notes.size();
        counts[i] = static_cast<std::uint32_t>(notes);
    }
    return counts;
}

std::optional<FileStamp> stamp_of(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    // The -1 stands for no settings file, so adding or removing one changes the stamp just as
    // editing it does.
    FileStamp stamp{static_cast<std::uintmax_t>(info.st_size), modified_ns(info), -1};
    if (const auto settings = ChartSettings::path_for(path)) {
        struct stat chart_info {};
        if (::stat(settings->c_str(), &chart_info) == 0)
            stamp.settings_modified_ns = modified_ns(chart_info);
    }
    return stamp;
}

LibraryCache LibraryCache::parse(std::string_view text, const NoteCounting& counting) {
    LibraryCache cache(counting);
    const std::string first = fmt::format("{}\t{}\n", header, counting.text());
    // Another format or other gaps give an empty cache, so every song is read and counted anew.
    if (!text.starts_with(first)) return cache;
    text.remove_prefix(first.size());
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A line that does not read is passed over and the rest still count; of two lines for one
        // path the later wins.
        if (auto entry = entry_of(line))
            cache.entries_.insert_or_assign(entry->first, entry->second);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return cache;
}

std::string LibraryCache::serialize() const {
    std::string text = fmt::format("{}\t{}\n", header, counting_.text());
    for (const auto& [path, entry] : entries_) text += line_of(path, entry);
    return text;
}

// A changed stamp counts as no entry. The pointer leads into this cache, which must outlive it and
// keep the entry unchanged.
const CacheEntry* LibraryCache::find(const std::filesystem::path& path,
                                     const FileStamp& stamp) const {
    const auto it = entries_.find(path.string());
    if (it == entries_.end() || it->second.stamp != stamp) return nullptr;
    return &it->second;
}

void LibraryCache::put(const std::filesystem::path& path, CacheEntry entry) {
    entries_.insert_or_assign(path.string(), std::move(entry));
}

std::vector<Listing> cached_library(const std::filesystem::path& music,
                                    const std::filesystem::path& save_dir,
                                    const std::optional<std::filesystem::path>& extra,
                                    const NoteCounting& counting, ReadProgress* progress) {
    const std::filesystem::path cache_path = save_dir / library_cache_file;
    const auto text = io::read_file<std::string>(cache_path, library_cache_limit);
    // Without a readable cache file every song file is a miss. `old` stays alive and unchanged to
    // the end, as `hits` points into it.
    const LibraryCache old = text ? LibraryCache::parse(*text, counting) : LibraryCache(counting);
    const std::optional<std::filesystem::path> onsets = onset_cache(save_dir);

    const std::vector<SongFile> files = library_files(music, save_dir, extra);
    std::vector<std::optional<FileStamp>> stamps(files.size());
    std::vector<const CacheEntry*> hits(files.size(), nullptr);
    std::vector<std::size_t> misses;
    for (std::size_t i = 0; i < files.size(); ++i) {
        stamps[i] = stamp_of(files[i].path);
        if (stamps[i]) hits[i] = old.find(files[i].path, *stamps[i]);
        // A file without a stamp is always a miss.
        if (!hits[i]) misses.push_back(i);
    }
    if (progress) {
        progress->total = files.size();
        progress->done = files.size() - misses.size();
    }

    // The changed files are read on worker threads, each taking the next.
    std::vector<std::optional<CacheEntry>> read(files.size());
    std::vector<std::optional<LibrarySong>> charted(files.size());  // the songs read now
    std::atomic<std::size_t> next{0};
    std::vector<std::atomic<bool>> finished(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) finished[i] = hits[i] != nullptr;
    const auto work = [&] {
        // The atomic increment hands each miss to exactly one worker. With three misses, the
        // worker that draws 3 stops.
        for (std::size_t k = next++; k < misses.size(); k = next++) {
            const std::size_t i = misses[k];
            const SongFile& file = files[i];
            auto song = song_of(file.path, file.format, onsets);
            // Must come before the move below, as it copies from `song`. The empty stamp is only a
            // filler: such an entry is not put in the new cache.
            read[i] = entry_for(stamps[i].value_or(FileStamp{}), song, counting);
            if (song) charted[i] = std::move(*song);
            // The release pairs with the acquire in the publishing loop, so whoever sees the flag
            // also sees the finished `charted[i]`.
            finished[i].store(true, std::memory_order_release);
            if (progress) ++progress->done;
        }
    };
    // No more threads than misses: 3 misses on 8 cores start 3, and none start when all is cached.
    // `hardware_concurrency` may return 0, hence the floor of 1.
    const unsigned workers =
        std::min<unsigned>({std::max(std::thread::hardware_concurrency(), 1u), max_workers,
                            static_cast<unsigned>(misses.size())});
    // Declared after all that `work` refers to: if an exception leaves the function, these futures
    // are destroyed first and wait for their workers while that data still exists.
    std::vector<std::future<void>> running;
    for (unsigned w = 0; w < workers; ++w) running.push_back(std::async(std::launch::async, work));
    // While they read, the songs of the files read so far in a row from the
    // first are published every tenth of a second.
    std::size_t shown = 0;
    const auto all_read = [&] {
        return std::all_of(running.begin(), running.end(), [](const auto& worker) {
            return worker.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
        });
    };
    while (progress && !all_read()) {
        // Stops at the first unfinished file: with files 0, 1 and 3 done, `end` is 2, and file 3
        // shows once 2 is done. The list thus only grows at its end.
        std::size_t end = shown;
        while (end < files.size() && finished[end].load(std::memory_order_acquire)) ++end;
        if (end > shown) {
            shown = end;
            std::vector<Listing> listed;
            std::set<std::string, std::less<>> names;
            for (std::size_t i = 0; i < end; ++i) {
                // Copied into the list, not moved, since the final list below still needs it.
                const std::optional<LibrarySong>& song = hits[i] ? hits[i]->song : charted[i];
                if (song && names.insert(song->file_name).second)
                    listed.push_back(Listing{*song, files[i].source, files[i].format});
            }
            progress->publish(std::move(listed));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Rethrows what a worker threw; after this `read` and `charted` can be used without the flags.
    for (auto& worker : running) worker.get();

    // Filled only from the files found now, so entries of deleted files drop out.
    LibraryCache fresh(counting);
    std::vector<Listing> all;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const CacheEntry& entry = hits[i] ? *hits[i] : *read[i];
        // A file that could not even be looked at is read again next time.
        if (stamps[i]) fresh.put(files[i].path, entry);
        // A song read in this run goes in with its notes; one from the cache has none.
        if (charted[i]) {
            all.push_back(Listing{*std::move(charted[i]), files[i].source, files[i].format});
        } else if (entry.song) {
            all.push_back(Listing{*entry.song, files[i].source, files[i].format});
        } else if (!entry.skipped.silent) {
            // Reported on every run, also when the reason comes from the cache.
            skip(files[i].path, entry.skipped.why);
        }
    }
    // Written when anything changed, a line that did not read included.
    if (const std::string now = fresh.serialize(); !text || now != *text) {
        // A failed write is only reported; the list is complete without it.
        if (auto written = files::write(cache_path, now); !written)
            fmt::print(stderr, "Failed to save the library cache: {}\n", written.error().display());
    }
    // Applied after the cache is filled, so a file left out here keeps its entry and need not be
    // read next time.
    return first_of_each_name(std::move(all));
}

}  // namespace velorin::songs
