#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "store/best_accuracies.hpp"
#include "store/scores.hpp"
#include "store/settings.hpp"
#include "store/song_modes.hpp"
#include "store/store_error.hpp"

namespace velorin {

// The one folder everything the game writes lives in: settings.cfg,
// scores.cfg, imported songs and the onset cache. It need not exist yet; the
// first save creates it.
class SaveDir {
  public:
    static constexpr std::string_view settings_file = "settings.cfg";
    static constexpr std::string_view scores_file = "scores.cfg";
    static constexpr std::string_view accuracies_file = "accuracy.cfg";
    static constexpr std::string_view modes_file = "modes.cfg";
    static constexpr std::string_view songs_folder = "songs";
    static constexpr std::string_view onset_cache_folder = "onset-cache";

    // The most each saved file may hold; a larger one reads as unreadable.
    static constexpr std::size_t settings_limit = std::size_t{1} << 20;
    static constexpr std::size_t scores_limit = std::size_t{16} << 20;
    static constexpr std::size_t modes_limit = std::size_t{16} << 20;
    // Beside a saved file, the last copy of it that could not be read whole.
    static constexpr std::string_view unreadable_suffix = ".unreadable";

    explicit SaveDir(std::filesystem::path path) : path_(std::move(path)) {}

    // $XDG_DATA_HOME/velorin, else $HOME/.local/share/velorin, else
    // "velorin-save" in the working directory. An empty variable counts as unset.
    static std::filesystem::path default_path();

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path join(std::string_view name) const { return path_ / name; }
    // Cached audio analysis, one ".onsets" file per analysed audio file.
    std::filesystem::path onset_cache_dir() const { return join(onset_cache_folder); }

    // The text of a file in the folder; nothing when it is missing, cannot be
    // read or is larger than its limit (said in one line on standard error).
    // A file that is not UTF-8 throughout gives its lines that are, in order,
    // so one bad byte costs one line and not the whole file.
    std::optional<std::string> read(std::string_view name) const;

    // Defaults when the file cannot be read. Loading never writes anything.
    Settings load_settings() const;
    Scores load_scores() const;
    BestAccuracies load_accuracies() const;
    SongModes load_song_modes() const;

    // Atomic saves; a failure is reported on standard error ("Failed to save
    // settings: {error}") and the old file stays intact. True when saved. An
    // old file that could not be read whole (not UTF-8, or over its limit) is
    // first kept as "{file}.unreadable", replacing an older such copy, and
    // that is said in one line on standard error.
    bool save_settings(const Settings& settings) const;
    bool save_scores(const Scores& scores) const;
    bool save_accuracies(const BestAccuracies& accuracies) const;
    bool save_song_modes(const SongModes& modes) const;

    // The same saves without the report, for callers that show the error themselves.
    [[nodiscard]] std::expected<void, StoreError> write_settings(const Settings& settings) const;
    std::expected<void, StoreError> write_scores(const Scores& scores) const;

    // Removes settings.cfg and modes.cfg (settings), scores.cfg and accuracy.cfg
    // (progress), and with both also the onset cache. Missing files are no
    // failure; imported songs stay. A file that is there but cannot be removed
    // (a folder of that name, a read-only save folder) does not stop the rest;
    // the first such failure is returned, naming the file.
    [[nodiscard]] std::expected<void, StoreError> reset(bool settings, bool progress) const;

  private:
    // The atomic write of one saved file, keeping an unreadable old one first.
    [[nodiscard]] std::expected<void, StoreError> write_file(std::string_view name,
                                                             std::string_view text) const;

    std::filesystem::path path_;
};

}  // namespace velorin
