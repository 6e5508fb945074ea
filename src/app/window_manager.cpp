/*
 * Looks for a window manager by two signs in turn, an owner of the screen's manager selection and
 * then a check property on the root window, and answers true at the first one found.
 */
#include "app/window_manager.hpp"

#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>

namespace velorin {

bool window_manager_runs(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL reads this version before filling info, so it must be set first; a failed query then
    // counts as managed.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    const int screen = DefaultScreen(display);
    const std::string selection = "WM_S" + std::to_string(screen);
    const Atom owner_atom = XInternAtom(display, selection.c_str(), False);
    if (owner_atom != None && XGetSelectionOwner(display, owner_atom) != None) return true;

    // A window manager that follows the extended hints names its check window
    // on the root window.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    // The lookup creates no atom, so None means the name was never interned and no window can
    // carry the property.
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int read = XGetWindowProperty(display, RootWindow(display, screen), check, 0, 1, False,
                                        XA_WINDOW, &type, &format, &count, &after, &data);
    const bool named = read == Success && type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return named;
}

}  // namespace velorin
