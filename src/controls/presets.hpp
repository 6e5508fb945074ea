#pragma once
// The game's default bindings.
#include "controls/bindings.hpp"
#include "controls/chosen_keys.hpp"

namespace velorin {

// Lanes on D, F, J and K and on the d-pad, face buttons, shoulders and
// triggers of the first gamepad; menus on the arrows (and W, A, S), Enter,
// Space, Escape and Backspace; pause on Escape and P. Right has no letter key
// because D is lane 0; Escape serves both Back and Pause.
Bindings default_bindings();

// The default bindings with the player's keys for the lanes and Pause (the
// gamepad keeps its buttons). Escape always pauses too, and P while no lane
// plays on it.
Bindings bindings_for(const ChosenKeys& keys);

}  // namespace velorin
