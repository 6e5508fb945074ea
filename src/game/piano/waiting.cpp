/*
 * Scans from the judge's first unfinished note to the first open one, stepping over holds still
 * being held.
 */
#include "game/piano/waiting.hpp"

namespace velorin {

std::optional<float> waiting_at(const PianoJudge& judge) {
    const auto& notes = judge.notes();
    for (std::size_t i = judge.first_open(); i < notes.size(); ++i) {
        if (judge.state(i) == NoteState::Open) return notes[i].start;
    }
    return std::nullopt;
}

}  // namespace velorin
