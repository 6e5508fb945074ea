#pragma once
// Per-song chart settings, read from "{stem}.chart.cfg" beside the song file.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "game/chart/chart.hpp"
#include "game/game_error.hpp"

namespace velorin {

struct ChartSettings {
    std::optional<std::string> layer;  // which layer becomes the chart
    std::optional<float> min_gap;      // seconds
    std::optional<SongMode> mode;
    // The layers easy and hard are charted from, when not `layer`.
    std::optional<std::string> easy_layer;
    std::optional<std::string> hard_layer;

    // The settings of the song file at `path`. A missing or unreadable settings
    // file gives the empty settings; a malformed one fails with
    // "{settings path}: {error}".
    [[nodiscard]] static std::expected<ChartSettings, GameError> for_song(
        const std::filesystem::path& path);

    [[nodiscard]] static std::expected<ChartSettings, GameError> parse(std::string_view text);

    // The settings file that belongs to the song file at `path`, if the file's
    // stem is valid text.
    static std::optional<std::filesystem::path> path_for(const std::filesystem::path& path);

    bool operator==(const ChartSettings&) const = default;
};

}  // namespace velorin
