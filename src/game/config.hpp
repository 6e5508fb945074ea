#pragma once
// The tuning numbers of the game rules, read from game.cfg in the assets
// directory: judgement windows and timing, score values, rank thresholds,
// health changes and the note-gap limit of each difficulty.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "game/game_error.hpp"
#include "store/difficulty.hpp"

namespace velorin {

// The values of every field come from a game.cfg; the game's own fallback is
// the bundled assets/game.cfg compiled in (`Config::builtin`), so a
// default-constructed Config holds only zeros.
struct Config {
    // Timing, in seconds.
    float perfect_window{};
    float great_window{};
    float good_window{};
    float lead_in{};
    float fall_time{};
    float end_pad{};
    // Score.
    float max_score{};
    float perfect_value{};
    float great_value{};
    float good_value{};
    // Rank thresholds, as fractions of the maximum score.
    float rank_s{};
    float rank_a{};
    float rank_b{};
    float rank_c{};
    // Health.
    float hp_start{};
    float hp_perfect{};
    float hp_great{};
    float hp_good{};
    float hp_miss{};
    // Smallest gap in seconds between notes kept by each difficulty; no
    // value means no limit.
    std::optional<float> easy{};
    std::optional<float> normal{};
    std::optional<float> hard{};

    std::optional<float> min_gap(Difficulty difficulty) const;

    // A game.cfg is a few hundred bytes; a larger file than this is refused.
    static constexpr std::size_t max_file_bytes = std::size_t{1} << 20;

    // Every key is required; keys the game does not know are ignored. Fails
    // with the first problem: a line-format error, "missing key {key}",
    // "key {key} is not a number: {reason}", a value outside the key's range
    // ("key {key} is {value}, outside {low}..{high}") or a judgement window
    // wider than the next; a key's error is led by "line {n}: ".
    [[nodiscard]] static std::expected<Config, GameError> parse(std::string_view text);

    // Reads "game.cfg" in the assets directory. A file that cannot be read or
    // is not UTF-8 gives the built-in configuration; a file that reads but is
    // wrong, or is larger than `max_file_bytes`, gives its error led by
    // "{path}: ".
    [[nodiscard]] static std::expected<Config, GameError> load(
        const std::filesystem::path& assets_dir);

    // The configuration of the built-in text.
    static Config builtin();

    bool operator==(const Config&) const = default;
};

// The bundled assets/game.cfg carried in the program, byte for byte.
extern const std::string_view builtin_game_config;

}  // namespace velorin
