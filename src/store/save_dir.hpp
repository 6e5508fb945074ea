#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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
    static constexpr std::string_view modes_file = "modes.cfg";
    static constexpr std::string_view songs_folder = "songs";
    static constexpr std::string_view onset_cache_folder = "onset-cache";

    explicit SaveDir(std::filesystem::path path) : path_(std::move(path)) {}

    // $XDG_DATA_HOME/velorin, else $HOME/.local/share/velorin, else
    // "velorin-save" in the working directory. An empty variable counts as unset.
    static std::filesystem::path default_path();

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path join(std::string_view name) const { return path_ / name; }
    // Cached audio analysis, one ".onsets" file per analysed audio file.
    std::filesystem::path onset_cache_dir() const { return join(onset_cache_folder); }

    // The text of a file in the folder; nothing when it is missing, unreadable
    // or not UTF-8.
    std::optional<std::string> read(std::string_view name) const;

    // Defaults when the file cannot be read. Loading never writes anything.
    Settings load_settings() const;
    Scores load_scores() const;
    SongModes load_song_modes() const;

    // Atomic saves; a failure is reported on standard error ("Failed to save
    // settings: {error}") and the old file stays intact. True when saved.
    bool save_settings(const Settings& settings) const;
    bool save_scores(const Scores& scores) const;
    bool save_song_modes(const SongModes& modes) const;

    // The same saves without the report, for callers that show the error themselves.
    [[nodiscard]] std::expected<void, StoreError> write_settings(const Settings& settings) const;
    std::expected<void, StoreError> write_scores(const Scores& scores) const;

    // Removes settings.cfg and modes.cfg (settings), scores.cfg (progress), and with both
    // also the onset cache. Missing files are no failure; imported songs stay.
    // A file that is there but cannot be removed (a folder of that name, a
    // read-only save folder) does not stop the rest; the first such failure
    // is returned, naming the file.
    [[nodiscard]] std::expected<void, StoreError> reset(bool settings, bool progress) const;

  private:
    std::filesystem::path path_;
};

}  // namespace velorin
