#pragma once
// Replays in the save directory's "replays" folder: the newest runs as
// "run-{date}.replay" (the last `kept_runs` of them), and the best run of each
// song, mode and difficulty as "best-{song}-{mode}-{difficulty}.replay".
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "game/game_error.hpp"
#include "game/replay/replay.hpp"
#include "store/difficulty.hpp"

namespace velorin {

inline constexpr std::string_view replays_folder = "replays";
inline constexpr std::size_t kept_runs = 20;
inline constexpr std::string_view song_changed_error =
    "the song has changed since this replay was made";

std::filesystem::path best_replay_path(const std::filesystem::path& save_dir, std::string_view song,
                                       SongMode mode, Difficulty difficulty);

// Writes the run atomically (as every save), keeps it as the best of its song,
// mode and difficulty when it scores more than the one kept (a failed run or
// a practice run never does), and removes the oldest runs past `kept_runs`.
// Gives the run's file.
[[nodiscard]] std::expected<std::filesystem::path, GameError> save_replay(
    const std::filesystem::path& save_dir, const Replay& replay, bool practice);

// Reads and parses a replay file: "{path}: {error}" on failure.
[[nodiscard]] std::expected<Replay, GameError> load_replay(const std::filesystem::path& path);

// The size and modification time (ns since 1970) of a song file; 0 when unknown.
std::uint64_t song_file_size(const std::filesystem::path& path);
std::int64_t song_file_modified(const std::filesystem::path& path);

// Whether the replay's song at `path` is still the file it was made with.
[[nodiscard]] std::expected<void, GameError> check_song(const Replay& replay,
                                                        const std::filesystem::path& path);

// The local time as a replay states it: "2027-01-03 02:45:10".
std::string replay_date_now();

}  // namespace velorin
