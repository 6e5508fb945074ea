#pragma once
// Whether a window manager looks after the game's window.
#include <SDL2/SDL.h>

namespace velorin {

// True when the window's display has a window manager (on X11: one that owns
// the WM_S{screen} selection or names itself on the root window), or when the
// window system is not X11 (where the system itself manages windows). Without
// one, a fullscreen request through the window manager is never answered.
bool window_manager_runs(SDL_Window* window);

}  // namespace velorin
