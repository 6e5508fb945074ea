#include "store/save_dir.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "io/read_file.hpp"
#include "store/files.hpp"
#include "store/lines.hpp"

namespace velorin {
namespace {

// The pointer belongs to the process environment, so callers copy it into a path at once.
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

void say(const std::string& line) {
    const std::string text = line + "\n";
    (void)std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

std::size_t limit_of(std::string_view name) {
    if (name == SaveDir::settings_file) return SaveDir::settings_limit;
    if (name == SaveDir::modes_file) return SaveDir::modes_limit;
    return SaveDir::scores_limit;
}

// The lines of `bytes` that are UTF-8 by themselves, each with its line break.
std::string readable_lines(std::string_view bytes) {
    std::string kept;
    store_lines::for_each_line(bytes, [&](std::string_view line) {
        if (!files::is_utf8(line)) return;
        kept += line;
        kept += '\n';
    });
    return kept;
}

// True when the saved file at `path` is there but cannot be read whole: it
// is over its limit or not UTF-8 throughout. A missing file or one that
// cannot be opened at all is not (it would be read as nothing either way).
bool unreadable(const std::filesystem::path& path, std::size_t limit) {
    auto bytes = io::read_file<std::string>(path, limit);
    if (!bytes) return bytes.error().kind == io::ReadError::Kind::too_large;
    return !files::is_utf8(*bytes);
}

// Before a save replaces a file that could not be read whole, the old file is
// moved aside (replacing an older copy), so the lines that could not be read
// are still there for the player. A failure stops the save.
[[nodiscard]] std::expected<void, StoreError> keep_unreadable(const std::filesystem::path& path,
                                                              std::size_t limit) {
    if (!unreadable(path, limit)) return {};
    std::filesystem::path kept = path;
    kept += SaveDir::unreadable_suffix;
    std::error_code error;
    std::filesystem::rename(path, kept, error);
    if (error) {
        return std::unexpected(
            StoreError{fmt::format("cannot keep the unreadable {} as {}: {}", path.string(),
                                   kept.string(), error.message())});
    }
    say(fmt::format("Kept the unreadable {} as {}", path.string(), kept.string()));
    return {};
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
    const std::filesystem::path path = join(name);
    auto bytes = io::read_file<std::string>(path, limit_of(name));
    if (!bytes) {
        if (bytes.error().kind == io::ReadError::Kind::too_large)
            say(fmt::format("Cannot read {}: {}", path.string(), bytes.error().reason()));
        return std::nullopt;
    }
    if (!files::is_utf8(*bytes)) return readable_lines(*bytes);
    return std::move(*bytes);
}

std::expected<void, StoreError> SaveDir::write_file(std::string_view name,
                                                    std::string_view text) const {
    const std::filesystem::path path = join(name);
    if (auto kept = keep_unreadable(path, limit_of(name)); !kept) return kept;
    return files::write(path, text);
}

Settings SaveDir::load_settings() const {
    // One invalid UTF-8 byte makes the read fail and yields full defaults, while a bad line in
    // valid text loses only that line.
    auto text = read(settings_file);
    return text ? Settings::parse(*text) : Settings::defaults();
}

Scores SaveDir::load_scores() const {
    auto text = read(scores_file);
    return text ? Scores::parse(*text) : Scores{};
}

BestAccuracies SaveDir::load_accuracies() const {
    auto text = read(accuracies_file);
    return text ? BestAccuracies::parse(*text) : BestAccuracies{};
}

SongModes SaveDir::load_song_modes() const {
    auto text = read(modes_file);
    return text ? SongModes::parse(*text) : SongModes{};
}

bool SaveDir::save_song_modes(const SongModes& modes) const {
    auto saved = write_file(modes_file, modes.serialize());
    if (!saved) report("song modes", saved.error());
    return saved.has_value();
}

std::expected<void, StoreError> SaveDir::write_settings(const Settings& settings) const {
    return write_file(settings_file, settings.serialize());
}

std::expected<void, StoreError> SaveDir::write_scores(const Scores& scores) const {
    return write_file(scores_file, scores.serialize());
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

bool SaveDir::save_accuracies(const BestAccuracies& accuracies) const {
    auto saved = files::write(join(accuracies_file), accuracies.serialize());
    if (!saved) report("accuracies", saved.error());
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
    if (progress) remove(join(accuracies_file));
    if (settings && progress) keep_first(files::remove_dir_all(onset_cache_dir()));
    return first;
}

}  // namespace velorin
