#pragma once
// The tuning numbers of the game rules, read from game.cfg in the assets
// directory: judgement windows and timing, score values, rank thresholds,
// health changes and the note-gap limit of each difficulty.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "store/difficulty.hpp"

namespace velorin {

struct Config {
    // Timing, in seconds.
    float perfect_window = 0.045f;
    float great_window = 0.09f;
    float good_window = 0.14f;
    float lead_in = 2.5f;
    float fall_time = 1.7f;
    float end_pad = 1.5f;
    // Score.
    float max_score = 10000000.0f;
    float perfect_value = 1.0f;
    float great_value = 0.7f;
    float good_value = 0.4f;
    // Rank thresholds, as fractions of the maximum score.
    float rank_s = 0.95f;
    float rank_a = 0.85f;
    float rank_b = 0.7f;
    float rank_c = 0.5f;
    // Health.
    float hp_start = 1.0f;
    float hp_perfect = 0.012f;
    float hp_great = 0.006f;
    float hp_good = -0.01f;
    float hp_miss = -0.07f;
    // Smallest gap in seconds between notes kept by each difficulty; no
    // value means no limit.
    std::optional<float> easy = 0.35f;
    std::optional<float> normal = 0.18f;
    std::optional<float> hard = std::nullopt;

    std::optional<float> min_gap(Difficulty difficulty) const;

    // Every key is required; keys the game does not know are ignored. Fails
    // with the first problem: a line-format error, "missing key {key}" or
    // "key {key} is not a number: {reason}".
    static std::expected<Config, std::string> parse(std::string_view text);

    // Reads "game.cfg" in the assets directory. A file that cannot be read or
    // is not UTF-8 gives the built-in configuration; a file that reads but is
    // wrong gives its error.
    static std::expected<Config, std::string> load(const std::filesystem::path& assets_dir);

    // The configuration of the built-in text.
    static Config builtin();

    bool operator==(const Config&) const = default;
};

// The default game.cfg carried in the program, byte for byte.
extern const std::string_view builtin_game_config;

}  // namespace velorin
