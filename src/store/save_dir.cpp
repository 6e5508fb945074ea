#include "store/save_dir.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "store/files.hpp"

namespace velorin {
namespace {

const char* environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// One line on standard error. Written without fmt::print, which throws when
// the stream fails: a failed save must never take the game down with it.
void report(std::string_view what, const StoreError& error) {
    const std::string line = fmt::format("Failed to save {}: {}\n", what, error.display());
    (void)std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

std::filesystem::path SaveDir::default_path() {
    if (const char* data_home = environment("XDG_DATA_HOME")) {
        return std::filesystem::path(data_home) / "velorin";
    }
    if (const char* home = environment("HOME")) {
        return std::filesystem::path(home) / ".local/share/velorin";
    }
    return "velorin-save";
}

std::optional<std::string> SaveDir::read(std::string_view name) const {
    auto text = files::read_to_string(join(name));
    if (!text) return std::nullopt;
    return std::move(*text);
}

Settings SaveDir::load_settings() const {
    auto text = read(settings_file);
    return text ? Settings::parse(*text) : Settings::defaults();
}

Scores SaveDir::load_scores() const {
    auto text = read(scores_file);
    return text ? Scores::parse(*text) : Scores{};
}

SongModes SaveDir::load_song_modes() const {
    auto text = read(modes_file);
    return text ? SongModes::parse(*text) : SongModes{};
}

bool SaveDir::save_song_modes(const SongModes& modes) const {
    auto saved = files::write(join(modes_file), modes.serialize());
    if (!saved) report("song modes", saved.error());
    return saved.has_value();
}

std::expected<void, StoreError> SaveDir::write_settings(const Settings& settings) const {
    return files::write(join(settings_file), settings.serialize());
}

std::expected<void, StoreError> SaveDir::write_scores(const Scores& scores) const {
    return files::write(join(scores_file), scores.serialize());
}

bool SaveDir::save_settings(const Settings& settings) const {
    auto saved = write_settings(settings);
    if (!saved) report("settings", saved.error());
    return saved.has_value();
}

bool SaveDir::save_scores(const Scores& scores) const {
    auto saved = write_scores(scores);
    if (!saved) report("scores", saved.error());
    return saved.has_value();
}

std::expected<void, StoreError> SaveDir::reset(bool settings, bool progress) const {
    std::expected<void, StoreError> first;
    const auto keep_first = [&](std::expected<void, StoreError> done) {
        if (!done && first) first = std::move(done);
    };
    // A file that is not there is already reset.
    const auto remove = [&](const std::filesystem::path& path) {
        std::error_code error;
        const auto status = std::filesystem::symlink_status(path, error);
        if (error &&
            (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory))
            return;
        if (!error && status.type() == std::filesystem::file_type::not_found) return;
        keep_first(files::remove_file(path));
    };
    if (settings) remove(join(settings_file));
    if (settings) remove(join(modes_file));
    if (progress) remove(join(scores_file));
    if (settings && progress) keep_first(files::remove_dir_all(onset_cache_dir()));
    return first;
}

}  // namespace velorin
