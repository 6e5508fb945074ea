/*
 * Target offsets and skips depend on the note's index alone, so a chart gets the same targets in
 * each run.
 */
#include "game/play/autopilot.hpp"

#include "game/play/play.hpp"

namespace velorin {

float autopilot_target(std::size_t index, float note_time) {
    // Index 1 gives 62 / 97 * 0.12 - 0.06, about +0.017 s.
    const float spread = static_cast<float>((index * 7919) % 97) / 97.0f * 0.12f - 0.06f;
    const float late = index % 11 == 3 ? 0.11f : 0.0f;
    return note_time + spread + late;
}

bool autopilot_skips(std::size_t index) {
    return index % 23 == 5;
}

std::array<bool, 4> autopilot_lanes(const Play& play, float clock) {
    std::array<bool, 4> lanes{};
    for (std::uint32_t lane = 0; lane < 4; ++lane) {
        const auto index = play.next_in_lane(lane);
        if (!index || autopilot_skips(*index)) continue;
        const float lag = clock - autopilot_target(*index, play.notes()[*index].time);
        // The window outlasts a 1/60 s step, so steady steps cannot jump over a target.
        lanes[lane] = lag >= 0 && lag < 0.025f;
    }
    return lanes;
}

}  // namespace velorin
