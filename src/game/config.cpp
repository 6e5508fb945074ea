#include "game/config.hpp"

#include <string>
#include <utility>

#include "document/config_values.hpp"
#include "document/text.hpp"
#include "io/propagate.hpp"
#include "io/read_file.hpp"

namespace velorin {

std::optional<float> Config::min_gap(Difficulty difficulty) const {
    switch (difficulty) {
        case Difficulty::easy:
            return easy;
        case Difficulty::normal:
            return normal;
        case Difficulty::hard:
            return hard;
    }
    // Reached only by a value outside the enumerators, which gets the same limit as hard.
    return hard;
}

namespace {

// The values each rule accepts: a fall time of 0.2 to 10 s, a lead-in of up
// to 30 s, windows of 1 ms to 1 s, fractions of the score and health of 0 to
// 1, health steps of at most the whole bar either way, a top score that a
// 32-bit score counter holds. Infinities and nan are outside every range.
constexpr ValueRange seconds_window{0.001f, 1.0f};
constexpr ValueRange fraction{0.0f, 1.0f};
constexpr ValueRange health_step{-1.0f, 1.0f};
constexpr ValueRange gap_seconds{0.0f, 10.0f};

struct NumberKey {
    std::string_view key;
    float Config::*field;
    ValueRange range;
};
constexpr NumberKey number_keys[] = {
    {"Timing:perfect_window", &Config::perfect_window, seconds_window},
    {"Timing:great_window", &Config::great_window, seconds_window},
    {"Timing:good_window", &Config::good_window, seconds_window},
    {"Timing:lead_in", &Config::lead_in, {0.0f, 30.0f}},
    {"Timing:fall_time", &Config::fall_time, {0.2f, 10.0f}},
    {"Timing:end_pad", &Config::end_pad, {0.0f, 30.0f}},
    {"Score:max_score", &Config::max_score, {1.0f, 2147483648.0f}},
    {"Score:perfect_value", &Config::perfect_value, fraction},
    {"Score:great_value", &Config::great_value, fraction},
    {"Score:good_value", &Config::good_value, fraction},
    {"Rank:rank_s", &Config::rank_s, fraction},
    {"Rank:rank_a", &Config::rank_a, fraction},
    {"Rank:rank_b", &Config::rank_b, fraction},
    {"Rank:rank_c", &Config::rank_c, fraction},
    {"Health:hp_start", &Config::hp_start, fraction},
    {"Health:hp_perfect", &Config::hp_perfect, health_step},
    {"Health:hp_great", &Config::hp_great, health_step},
    {"Health:hp_good", &Config::hp_good, health_step},
    {"Health:hp_miss", &Config::hp_miss, health_step},
};

struct GapKey {
    std::string_view key;
    std::optional<float> Config::*field;
};
constexpr GapKey gap_keys[] = {
    {"Difficulty:easy", &Config::easy},
    {"Difficulty:normal", &Config::normal},
    {"Difficulty:hard", &Config::hard},
};

// A window wider than the next one would judge a press Great that a wider
// Good could not: each must be at most the next.
struct WindowOrder {
    std::string_view narrow;
    std::string_view wide;
    float Config::*narrow_field;
    float Config::*wide_field;
};
constexpr WindowOrder window_order[] = {
    {"Timing:perfect_window", "Timing:great_window", &Config::perfect_window,
     &Config::great_window},
    {"Timing:great_window", "Timing:good_window", &Config::great_window, &Config::good_window},
};

// The error of a key, led by the line that gives it when one does.
std::unexpected<GameError> at_line(std::string_view text, std::string_view key,
                                   const GameError& error) {
    if (const auto line = line_of_key(text, key))
        return std::unexpected(GameError{"line " + std::to_string(*line) + ": " + error.display()});
    return std::unexpected(error);
}

}  // namespace

std::expected<Config, GameError> Config::parse(std::string_view text) {
    VELORIN_TRY(map, parse_pairs(text));

    Config config;
    for (const NumberKey& entry : number_keys) {
        std::expected<float, config::Error> value = number_in(*map, entry.key, entry.range);
        if (!value) return at_line(text, entry.key, value.error());
        config.*entry.field = *value;
    }
    for (const GapKey& entry : gap_keys) {
        std::expected<std::optional<float>, config::Error> value = gap(*map, entry.key);
        if (!value) return at_line(text, entry.key, value.error());
        if (*value) {
            std::expected<float, config::Error> ranged = number_in(*map, entry.key, gap_seconds);
            if (!ranged) return at_line(text, entry.key, ranged.error());
        }
        config.*entry.field = *value;
    }
    for (const WindowOrder& order : window_order) {
        if (config.*order.narrow_field > config.*order.wide_field) {
            return at_line(text, order.narrow,
                           GameError{"key " + std::string(order.narrow) + " is " +
                                     std::string(trim(map->find(order.narrow)->second)) +
                                     ", wider than " + std::string(order.wide) + " " +
                                     std::string(trim(map->find(order.wide)->second))});
        }
    }
    return config;
}

namespace {}  // namespace

std::expected<Config, GameError> Config::load(const std::filesystem::path& assets_dir) {
    const std::filesystem::path path = assets_dir / "game.cfg";
    auto bytes = io::read_file<std::string>(path, max_file_bytes);
    if (!bytes) {
        // A file far larger than a configuration is a file that is wrong, not
        // one that is missing.
        if (bytes.error().kind == io::ReadError::Kind::too_large)
            return std::unexpected(GameError{path.string() + ": " + bytes.error().reason()});
        return parse(builtin_game_config);
    }
    if (!is_valid_utf8(*bytes)) return parse(builtin_game_config);
    auto config = parse(*bytes);
    if (!config) return std::unexpected(GameError{path.string() + ": " + config.error().display()});
    return config;
}

Config Config::builtin() {
    std::expected<Config, GameError> config = parse(builtin_game_config);
    // The embedded text is the bundled game.cfg, which a test parses.
    return config ? *config : Config{};
}

}  // namespace velorin
