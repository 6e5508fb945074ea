/*
 * Collects a run between begin() and end(), holding back the clock of a step that was not kept so
 * that a pause or the end can still add it.
 */
#include "game/replay/recorder.hpp"

#include <utility>

namespace velorin {

void ReplayRecorder::begin(Replay header) {
    replay_ = std::move(header);
    replay_.steps.clear();
    last_clock_ = 0;
    last_kept_ = true;
    any_step_ = false;
    active_ = true;
}

void ReplayRecorder::step(float clock, std::vector<ReplayEvent> events, bool judged) {
    if (!active_) return;
    any_step_ = true;
    last_clock_ = clock;
    last_kept_ = judged || !events.empty();
    if (last_kept_) replay_.steps.push_back(ReplayStep{clock, std::move(events)});
}

void ReplayRecorder::keep_last() {
    if (!any_step_ || last_kept_) return;
    replay_.steps.push_back(ReplayStep{last_clock_, {}});
    last_kept_ = true;
}

void ReplayRecorder::pause() {
    if (!active_ || !any_step_) return;
    keep_last();
    // keep_last() has made the last step the back of the list, so the pause lands on it.
    replay_.steps.back().events.push_back(ReplayEvent{ReplayInput::Pause, 0, last_clock_});
}

void ReplayRecorder::end() {
    if (!active_) return;
    keep_last();
    active_ = false;
}

}  // namespace velorin
