#pragma once
// The judging part of one game step of a lanes run, after the clock moved:
// the newly pressed lanes are judged in order 0..3, then the misses are found.
#include <array>
#include <vector>

#include "game/judge/grade.hpp"

namespace velorin {

class Play;

struct LaneStep {
    std::vector<Judged> hits;    // one per judged press, in lane order
    std::vector<Judged> misses;  // in chart order
    bool failed = false;         // health at or below 0: the run ends at once
    bool finished = false;       // every note judged and the end pad passed
};

// Each pressed lane is judged `lags[lane]` seconds before `clock`, when its
// key went down.
LaneStep step_lanes(Play& play, const std::array<bool, 4>& pressed, float clock,
                    const std::array<float, 4>& lags = {});

}  // namespace velorin
