// SPDX-License-Identifier: GPL-2.0-or-later
#include "backend/sdl/SdlFullScreenMark.h"

#include "system/LazyLibrary.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace qw {

namespace {

// libX11 is opened when first needed, as SDL may open it itself only where it is installed.
#define QW_X11_FUNCTIONS(X) X(XInternAtom) X(XChangeProperty)
// Fields and loader both expand from the one list above, so another Xlib call is added there.
struct X11Calls {
    QW_X11_FUNCTIONS(QW_LAZY_FIELD)
};
QW_LAZY_TABLE(X11Calls, X11, "libX11.so.6", QW_X11_FUNCTIONS)

} // namespace

bool MarkFullScreenBeforeMap(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL reads the caller's version from this struct and refuses the query if it isn't filled in
    // first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    try {
        const X11Calls& x = X11();
        Display* display = info.info.x11.display;
        Atom state = x.XInternAtom(display, "_NET_WM_STATE", False);
        Atom fullScreen = x.XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
        // Format 32 means an array of C longs, which is what an Atom is, even where long has 64
        // bits. Replacing drops any other state already in the property. Window managers read it
        // at mapping, so a later write would not switch the window.
        x.XChangeProperty(display, info.info.x11.window, state, XA_ATOM, 32, PropModeReplace,
                          reinterpret_cast<unsigned char*>(&fullScreen), 1);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

} // namespace qw
