/*
 * Keeps replays as files in one folder. save_replay writes each run under a name made from the
 * time, lets a run that did not fail and was not practice compete for the best file of its song,
 * mode and difficulty, and then removes the surplus of old runs. load_replay reads a file back and
 * puts its path into parse errors. The song's size and modification time show whether it is still
 * the file that was played.
 */
#include "game/replay/replay_files.hpp"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>
#include <vector>

#include "store/files.hpp"

namespace velorin {
namespace {

// A file name part for any song name: letters, digits, '.', '-' and '_' as
// they are, everything else '_'.
std::string file_part(std::string_view name) {
    // Works byte by byte, so a letter of two UTF-8 bytes gives two underscores. Different names
    // can give the same part: "a b" and "a_b" both become "a_b".
    std::string part;
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        part += plain ? c : '_';
    }
    return part.empty() ? std::string("song") : part;
}

std::string run_file_name() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The remainder is the part within the second, so 12345 ms leaves 345. It is padded to three
    // digits, as 7 becomes "007", to keep the names in time order when sorted as text.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
    return fmt::format("run-{:%Y%m%d-%H%M%S}-{:03}.replay", local, ms.count());
}

bool is_run_file(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    // The best files start with "best-" and so are not counted or removed with the old runs.
    return name.starts_with("run-") && name.ends_with(".replay");
}

// The kept best scores more than `replay`, or is as good.
bool kept_is_better(const std::filesystem::path& best, const Replay& replay) {
    if (!files::is_file(best)) return false;
    auto kept = load_replay(best);
    // The song is compared because two names can share one best file. A kept file that does not
    // load, or belongs to another song, does not hold its place. An equal score keeps the older
    // run.
    return kept && kept->song == replay.song && kept->score >= replay.score;
}

}  // namespace

std::filesystem::path best_replay_path(const std::filesystem::path& save_dir, std::string_view song,
                                       SongMode mode, Difficulty difficulty) {
    return save_dir / replays_folder /
           fmt::format("best-{}-{}-{}.replay", file_part(song), replay_mode_word(mode),
                       difficulty_name(difficulty));
}

std::expected<std::filesystem::path, GameError> save_replay(const std::filesystem::path& save_dir,
                                                            const Replay& replay, bool practice) {
    const std::string text = format_replay(replay);
    const std::filesystem::path folder = save_dir / replays_folder;
    std::filesystem::path path = folder / run_file_name();
    // Two runs within one millisecond keep both.
    for (int n = 2; files::is_file(path) && n < 100; ++n)
        path = folder / fmt::format("{}-{}.replay", path.stem().string(), n);
    // The run is written first; if that fails, neither the best file nor the old runs are touched.
    if (auto written = files::write(path, text); !written) return std::unexpected(written.error());

    if (!replay.failed && !practice) {
        const auto best =
            best_replay_path(save_dir, replay.song, replay.mode, replay.settings.difficulty);
        if (!kept_is_better(best, replay)) {
            if (auto written = files::write(best, text); !written)
                return std::unexpected(written.error());
        }
    }

    // Listed after the write, so the new run counts towards kept_runs. With two files too many, i
    // takes 0 and 1. The sum in the loop's condition avoids a subtraction that would wrap around
    // when there are fewer files than kept_runs.
    std::vector<std::filesystem::path> runs;
    for (const std::filesystem::path& entry : files::list(folder)) {
        if (is_run_file(entry) && files::is_file(entry)) runs.push_back(entry);
    }
    // Names sort by their date: the oldest come first.
    for (std::size_t i = 0; i + kept_runs < runs.size(); ++i) {
        // A file that cannot be removed is only reported, since the new replay is already saved.
        if (auto removed = files::remove_file(runs[i]); !removed)
            std::fprintf(stderr, "%s\n", removed.error().display().c_str());
    }
    return path;
}

std::expected<Replay, GameError> load_replay(const std::filesystem::path& path) {
    // The size is checked before reading, so that an oversized file is not loaded into memory just
    // to be refused by the parser.
    if (files::is_file(path) && song_file_size(path) > Replay::max_bytes)
        return std::unexpected(GameError(
            fmt::format("{}: a replay is at most {} MiB", path.string(), Replay::max_bytes >> 20)));
    auto text = files::read_to_string(path);
    if (!text) return std::unexpected(text.error());
    auto replay = parse_replay(*text);
    if (!replay)
        return std::unexpected(
            GameError(fmt::format("{}: {}", path.string(), replay.error().display())));
    return replay;
}

std::uint64_t song_file_size(const std::filesystem::path& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // A size that cannot be read counts as 0 instead of throwing.
    return error ? 0 : size;
}

std::int64_t song_file_modified(const std::filesystem::path& path) {
    std::error_code error;
    const auto written = std::filesystem::last_write_time(path, error);
    if (error) return 0;
    // The epoch of file_clock is not fixed by the standard, so the time is converted to the system
    // clock before it is counted from 1970.
    const auto since_1970 = std::chrono::file_clock::to_sys(written).time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(since_1970).count();
}

std::expected<void, GameError> check_song(const Replay& replay, const std::filesystem::path& path) {
    // Both values must match exactly. A song that is gone gives 0 for both, which differs from
    // what was recorded for a real file.
    if (song_file_size(path) != replay.song_size ||
        song_file_modified(path) != replay.song_modified)
        return std::unexpected(GameError(std::string(song_changed_error)));
    return {};
}

std::string replay_date_now() {
    const std::time_t seconds = std::time(nullptr);
    std::tm local{};
    localtime_r(&seconds, &local);
    return fmt::format("{:%Y-%m-%d %H:%M:%S}", local);
}

}  // namespace velorin
