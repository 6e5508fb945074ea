/*
 * Judges the presses of one step before advance looks for misses, so a lagged press can still take
 * a note that is already too old at the full clock.
 */
#include "game/play/lanes_step.hpp"

#include "game/play/play.hpp"

namespace velorin {

LaneStep step_lanes(Play& play, const std::array<bool, 4>& pressed, float clock,
                    const std::array<float, 4>& lags) {
    LaneStep step;
    for (std::uint32_t lane = 0; lane < 4; ++lane) {
        if (!pressed[lane]) continue;
        if (auto judged = play.press(lane, clock - lags[lane])) step.hits.push_back(*judged);
    }
    step.misses = play.advance(clock);
    step.failed = play.health() <= 0;
    // Failing takes precedence over finishing.
    step.finished = !step.failed && play.finished(clock);
    return step;
}

}  // namespace velorin
