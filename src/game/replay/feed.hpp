#pragma once
// Plays a replay's steps into a fresh session: each step takes its inputs and
// judges at its recorded clock exactly as the run's step did, so the session
// reaches the same judgements, combo, health and score.
#include <vector>

#include "game/judge/grade.hpp"
#include "game/piano/piano_judge.hpp"
#include "game/play/session.hpp"
#include "game/replay/replay.hpp"

namespace velorin {

class KeySound;

struct FedStep {
    std::vector<Judged> lane_hits;    // lanes: the presses judged, in order
    std::vector<Judged> lane_misses;  // lanes: the notes gone by
    std::vector<KeyJudged> keys;      // piano: every judgement of the step
    bool failed = false;
    bool finished = false;
};

// `can_fail`: the run ends when its health runs out (not when it waits for
// the keys or plays on at any health).
FedStep feed_step(Session& session, const ReplayStep& step, bool can_fail,
                  KeySound* sound = nullptr);

}  // namespace velorin
