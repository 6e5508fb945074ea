/*
 * Finds the settings file beside a song, reads it and turns its keys into optional fields. A file
 * that can't be found or read counts as no settings at all, while one that reads but does not
 * parse is an error, so a typing mistake is reported instead of being ignored.
 */
#include "game/chart/settings.hpp"

#include <cmath>
#include <utility>

#include "document/config_values.hpp"
#include "document/text.hpp"
#include "io/propagate.hpp"
#include "io/read_file.hpp"

namespace velorin {

namespace {

// A song's chart settings are a few lines.
constexpr std::size_t kMaxSettingsBytes = 1 << 20;

// The file's text, or nothing when it is missing, not a regular file, far
// too large or not UTF-8.
std::optional<std::string> read_text(const std::filesystem::path& path) {
    // Every kind of read failure ends as the same empty result, which the caller takes to mean
    // that the song has no settings.
    auto bytes = io::read_file<std::string>(path, kMaxSettingsBytes);
    if (!bytes || !is_valid_utf8(*bytes)) return std::nullopt;
    return std::move(*bytes);
}

}  // namespace

std::optional<std::filesystem::path> ChartSettings::path_for(const std::filesystem::path& path) {
    const std::string stem = path.stem().string();
    if (!is_valid_utf8(stem)) return std::nullopt;
    // Only the last extension is replaced: "songs/a.b.mid" leads to "songs/a.b.chart.cfg".
    return path.parent_path() / (stem + ".chart.cfg");
}

std::expected<ChartSettings, GameError> ChartSettings::for_song(const std::filesystem::path& path) {
    const auto settings_path = path_for(path);
    if (!settings_path) return ChartSettings{};
    std::error_code error;
    // The overload with an error code does not throw when the path can't be examined; the code
    // itself is ignored because the read that follows settles the matter.
    if (std::filesystem::is_directory(*settings_path, error)) return ChartSettings{};
    const auto text = read_text(*settings_path);
    if (!text) return ChartSettings{};
    auto settings = parse(*text);
    // The parser knows only the text, so the path is put in front of its message here.
    if (!settings)
        return std::unexpected(
            GameError{settings_path->string() + ": " + settings.error().display()});
    return settings;
}

std::expected<ChartSettings, GameError> ChartSettings::parse(std::string_view text) {
    VELORIN_TRY(map, parse_pairs(text));
    ChartSettings settings;
    // Keys are looked up as "section:key". An absent key leaves its field unset, which callers can
    // tell apart from a value that was given.
    if (const auto it = map->find("Chart:layer"); it != map->end()) {
        settings.layer = std::string(trim(it->second));
    }
    if (const auto it = map->find("Chart:easy_layer"); it != map->end()) {
        settings.easy_layer = std::string(trim(it->second));
    }
    if (const auto it = map->find("Chart:hard_layer"); it != map->end()) {
        settings.hard_layer = std::string(trim(it->second));
    }
    if (const auto it = map->find("Chart:min_gap"); it != map->end()) {
        const std::string_view value = trim(it->second);
        const auto gap = parse_float(value);
        // "nan" reads as a float, but no gap compares with it: every note after the first would go.
        if (!gap || std::isnan(*gap))
            return std::unexpected(GameError{"min_gap is not a number: " + std::string(value)});
        settings.min_gap = *gap;
    }
    // The value must match exactly after trimming, case included. Any other word fails instead of
    // falling back to a default mode.
    if (const auto it = map->find("Chart:mode"); it != map->end()) {
        const std::string_view value = trim(it->second);
        if (value == "lanes") {
            settings.mode = SongMode::Lanes;
        } else if (value == "piano") {
            settings.mode = SongMode::Piano;
        } else {
            return std::unexpected(
                GameError{"mode is neither lanes nor piano: " + std::string(value)});
        }
    }
    return settings;
}

}  // namespace velorin
