#pragma once
// The fixed table from the window layer's physical key codes (SDL2 scancodes)
// to keys.
#include <SDL2/SDL_scancode.h>

#include "controls/key.hpp"

namespace velorin {

// The key at that physical position; Key::Unknown for scancodes without a
// named key (the locking keys, the exotic keypad keys, brightness and the like).
Key key_from_scancode(SDL_Scancode scancode);

}  // namespace velorin
