// game.cfg comes from the assets folder and may hold anything: reading it
// gives a configuration or a one-line error, never a crash, and every
// configuration it gives keeps its values inside their ranges (finite,
// windows ordered), so no rule downstream sees inf, nan or an absurd number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/config.hpp"

namespace {

bool inside(float value, float low, float high) {
    return std::isfinite(value) && value >= low && value <= high;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto config =
        velorin::Config::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!config) return 0;
    const velorin::Config& c = *config;
    const bool sound = inside(c.perfect_window, 0.001f, 1.0f) &&
                       inside(c.great_window, 0.001f, 1.0f) &&
                       inside(c.good_window, 0.001f, 1.0f) && c.perfect_window <= c.great_window &&
                       c.great_window <= c.good_window && inside(c.fall_time, 0.2f, 10.0f) &&
                       inside(c.lead_in, 0.0f, 30.0f) && inside(c.end_pad, 0.0f, 30.0f) &&
                       inside(c.max_score, 1.0f, 2147483648.0f) && inside(c.hp_start, 0.0f, 1.0f) &&
                       inside(c.hp_perfect, -1.0f, 1.0f) && inside(c.hp_great, -1.0f, 1.0f) &&
                       inside(c.hp_good, -1.0f, 1.0f) && inside(c.hp_miss, -1.0f, 1.0f);
    if (!sound) std::abort();
    for (const auto gap : {c.easy, c.normal, c.hard}) {
        if (gap && !inside(*gap, 0.0f, 10.0f)) std::abort();
    }
    return 0;
}
