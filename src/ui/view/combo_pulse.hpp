#pragma once
// How much the combo counter swells right after a hit: 1 at the hit, fading
// to 0 over a quarter of a second.
#include "game/state/game.hpp"

namespace velorin::ui {

// A lanes run swells with the strike-line flash. A piano run has none, so it
// swells over the same quarter second after its last judgement that was a hit.
float combo_pulse(const Game& game);

}  // namespace velorin::ui
