/*
 * Feeds one recorded step to whichever game the session holds, lanes or piano. Inputs go in first,
 * in their recorded order, and the game then judges up to the step's clock.
 */
#include "game/replay/feed.hpp"

#include "game/piano/piano_play.hpp"
#include "game/play/play.hpp"

namespace velorin {

FedStep feed_step(Session& session, const ReplayStep& step, bool can_fail, KeySound* sound) {
    FedStep fed;
    if (Play* play = session.lanes()) {
        for (const ReplayEvent& event : step.events) {
            // Only presses are judged in the lanes; releases and pauses are passed over.
            if (event.input != ReplayInput::Press) continue;
            if (auto judged = play->press(event.target, event.time))
                fed.lane_hits.push_back(*judged);
        }
        fed.lane_misses = play->advance(step.clock);
        fed.failed = can_fail && play->health() <= 0;
        // Failing wins over finishing when both fall in one step.
        fed.finished = !fed.failed && play->finished(step.clock);
        return fed;
    }
    PianoPlay& piano = *session.piano();
    for (const ReplayEvent& event : step.events) {
        if (event.input == ReplayInput::KeyDown || event.input == ReplayInput::KeyUp)
            piano.key_at(event.target, event.input == ReplayInput::KeyDown, event.time);
    }
    // The display fades the flashes frame by frame; the step only judges.
    fed.keys = piano.update(step.clock, 0.0f, sound);
    // Pauses wait until the update is done, since the run paused after this step had been judged.
    for (const ReplayEvent& event : step.events) {
        if (event.input == ReplayInput::Pause) piano.suspend(sound);
    }
    fed.failed = can_fail && piano.judge().health() <= 0;
    fed.finished = !fed.failed && piano.finished();
    return fed;
}

}  // namespace velorin
