#pragma once
// Practice with the keys: the song waits at each note until its key is down.
#include <optional>

#include "game/piano/piano_judge.hpp"

namespace velorin {

// The song time a run that waits for the keys stands at: the start of the
// first note not pressed yet. The notes of a chord share it, so the song
// waits until every one of them is down; a hold waits for its press only.
// Nothing once every note has been pressed.
std::optional<float> waiting_at(const PianoJudge& judge);

}  // namespace velorin
