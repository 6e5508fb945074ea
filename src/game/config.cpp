#include "game/config.hpp"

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
    return hard;
}

std::expected<Config, GameError> Config::parse(std::string_view text) {
    VELORIN_TRY(map, parse_pairs(text));

    struct NumberKey {
        std::string_view key;
        float Config::*field;
    };
    static constexpr NumberKey numbers[] = {
        {"Timing:perfect_window", &Config::perfect_window},
        {"Timing:great_window", &Config::great_window},
        {"Timing:good_window", &Config::good_window},
        {"Timing:lead_in", &Config::lead_in},
        {"Timing:fall_time", &Config::fall_time},
        {"Timing:end_pad", &Config::end_pad},
        {"Score:max_score", &Config::max_score},
        {"Score:perfect_value", &Config::perfect_value},
        {"Score:great_value", &Config::great_value},
        {"Score:good_value", &Config::good_value},
        {"Rank:rank_s", &Config::rank_s},
        {"Rank:rank_a", &Config::rank_a},
        {"Rank:rank_b", &Config::rank_b},
        {"Rank:rank_c", &Config::rank_c},
        {"Health:hp_start", &Config::hp_start},
        {"Health:hp_perfect", &Config::hp_perfect},
        {"Health:hp_great", &Config::hp_great},
        {"Health:hp_good", &Config::hp_good},
        {"Health:hp_miss", &Config::hp_miss},
    };
    struct GapKey {
        std::string_view key;
        std::optional<float> Config::*field;
    };
    static constexpr GapKey gaps[] = {
        {"Difficulty:easy", &Config::easy},
        {"Difficulty:normal", &Config::normal},
        {"Difficulty:hard", &Config::hard},
    };

    Config config;
    for (const NumberKey& entry : numbers) {
        VELORIN_TRY(value, number(*map, entry.key));
        config.*entry.field = *value;
    }
    for (const GapKey& entry : gaps) {
        VELORIN_TRY(value, gap(*map, entry.key));
        config.*entry.field = *value;
    }
    return config;
}

namespace {

// A configuration of timings and scores is a few hundred bytes.
constexpr std::size_t kMaxConfigBytes = 1 << 20;

// The whole file, or nothing when it cannot be read: a folder, FIFO or device
// of that name, or a file far larger than a configuration.
std::optional<std::string> read_bytes(const std::filesystem::path& path) {
    auto bytes = io::read_file<std::string>(path, kMaxConfigBytes);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

}  // namespace

std::expected<Config, GameError> Config::load(const std::filesystem::path& assets_dir) {
    const std::optional<std::string> bytes = read_bytes(assets_dir / "game.cfg");
    if (!bytes || !is_valid_utf8(*bytes)) return parse(builtin_game_config);
    return parse(*bytes);
}

Config Config::builtin() {
    std::expected<Config, GameError> config = parse(builtin_game_config);
    // The embedded text is the bundled game.cfg, which a test parses.
    return config ? *config : Config{};
}

}  // namespace velorin
