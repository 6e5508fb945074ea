#pragma once
// What the results screen shows of the last run.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "game/judge/grade.hpp"
#include "game/judge/hit_errors.hpp"

namespace velorin {

struct Results {
    std::string title;
    std::array<std::uint32_t, 4> counts{};  // in grade order
    std::uint32_t score = 0;
    std::uint32_t max_combo = 0;
    bool new_best = false;
    bool failed = false;
    bool practice = false;  // played waiting for the keys: never a best score
    Rank rank = Rank::D;
    std::optional<double> accuracy;  // percent, none when no note was judged
    TimingSummary timing;
};

}  // namespace velorin
