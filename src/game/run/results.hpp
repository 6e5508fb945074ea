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
    bool practice = false;      // a practice run: never a best score
    std::string practice_text;  // its choices ("75%  bars 9-12  loop"); empty when none
    std::uint32_t loops = 0;    // passes of a loop played; 0 without a loop
    Rank rank = Rank::D;
    std::optional<double> accuracy;  // percent, none when no note was judged
    TimingSummary timing;
};

}  // namespace velorin
