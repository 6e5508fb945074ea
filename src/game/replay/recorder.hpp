#pragma once
// Keeps a run's inputs as its steps take them. Only the steps that judged
// something, took an input or preceded a pause are kept: the others change
// nothing a judge remembers, so a replay without them judges the same.
#include <vector>

#include "game/replay/replay.hpp"

namespace velorin {

class ReplayRecorder {
  public:
    // A new run; `header` says what decides it (its steps are dropped).
    void begin(Replay header);

    // One step of the run at song time `clock`, with the inputs it took in
    // order; `judged`: something was judged, or a judge's state depends on
    // the clock of this step.
    void step(float clock, std::vector<ReplayEvent> events, bool judged);
    // The run paused after its last step.
    void pause();
    // The run ended with its last step; the replay is complete.
    void end();

    bool active() const { return active_; }
    const Replay& replay() const { return replay_; }
    Replay& replay() { return replay_; }

  private:
    // The last step is kept even when it judged nothing.
    void keep_last();

    Replay replay_;
    float last_clock_ = 0;
    bool last_kept_ = true;
    bool any_step_ = false;
    bool active_ = false;
};

}  // namespace velorin
