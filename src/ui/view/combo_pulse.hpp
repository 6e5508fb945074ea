#pragma once
// How much the combo counter swells right after a hit: 1 at the hit, fading
// to 0 over a quarter of a second.
#include "game/view/screen_views.hpp"

namespace velorin::ui {

// A lanes run swells with the strike-line flash. A piano run has none, so it
// swells over the same quarter second after its last judgement that was a hit.
float combo_pulse(const PlayView& view);

}  // namespace velorin::ui
