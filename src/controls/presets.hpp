#pragma once
// The game's default bindings.
#include "controls/bindings.hpp"

namespace velorin {

// Lanes on D, F, J and K and on the d-pad, face buttons, shoulders and
// triggers of the first gamepad; menus on the arrows (and W, A, S), Enter,
// Space, Escape and Backspace; pause on Escape and P. Right has no letter key
// because D is lane 0; Escape serves both Back and Pause.
Bindings default_bindings();

}  // namespace velorin
