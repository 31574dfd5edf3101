// SPDX-License-Identifier: GPL-2.0-or-later
#include "backend/sdl/SdlWindowManager.h"

#include "system/LazyLibrary.h"

#include <SDL_syswm.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace qw {

namespace {

// libX11 is opened when first needed, as SDL may open it itself only where it is installed.
#define QW_X11_FUNCTIONS(X)                                                                        \
    X(XInternAtom)                                                                                 \
    X(XChangeProperty)                                                                             \
    X(XGetWindowProperty)                                                                          \
    X(XFree)                                                                                       \
    X(XUnmapWindow)                                                                                \
    X(XMapRaised)                                                                                  \
    X(XSetInputFocus)                                                                              \
    X(XSync)                                                                                       \
    X(XCheckTypedWindowEvent)                                                                      \
    X(XQueryExtension)
struct X11Calls {
    QW_X11_FUNCTIONS(QW_LAZY_FIELD)
};
QW_LAZY_TABLE(X11Calls, X11, "libX11.so.6", QW_X11_FUNCTIONS)

// The X window beneath an SDL window; a null display where there is none (or no libX11).
struct XWindowOf {
    Display* display = nullptr;
    Window window = 0;
};

XWindowOf XWindow(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return {};
    try {
        X11();
    } catch (const Exception&) {
        return {};
    }
    return {info.info.x11.display, info.info.x11.window};
}

} // namespace

bool WindowManagerRuns(SDL_Window* window) {
    const XWindowOf x = XWindow(window);
    if (!x.display)
        return false;
    const X11Calls& calls = X11();
    Atom check = calls.XInternAtom(x.display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == 0)
        return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    calls.XGetWindowProperty(x.display, DefaultRootWindow(x.display), check, 0, 1, False, XA_WINDOW,
                             &type, &format, &count, &after, &data);
    const bool runs = data && count == 1;
    if (data)
        calls.XFree(data);
    return runs;
}

bool ServedByXwayland(SDL_Window* window) {
    const XWindowOf x = XWindow(window);
    int opcode = 0, event = 0, error = 0;
    return x.display && X11().XQueryExtension(x.display, "XWAYLAND", &opcode, &event, &error);
}

bool MarkFullScreenBeforeMap(SDL_Window* window) {
    const XWindowOf x = XWindow(window);
    if (!x.display)
        return false;
    const X11Calls& calls = X11();
    Atom state = calls.XInternAtom(x.display, "_NET_WM_STATE", False);
    Atom fullScreen = calls.XInternAtom(x.display, "_NET_WM_STATE_FULLSCREEN", False);
    calls.XChangeProperty(x.display, x.window, state, XA_ATOM, 32, PropModeReplace,
                          reinterpret_cast<unsigned char*>(&fullScreen), 1);
    return true;
}

// SDL's switch to full screen: the display's mode, then the window manager asked to make the
// window full screen and up to 100 ms waited for the window to move or change size. Where no
// window manager runs, nothing answers and the window, already in place, never changes: the
// whole wait is paid. There the window is unmapped for the request (SDL then only marks it)
// and mapped again at once; the two notices are taken out of the queue before SDL reads them,
// as SDL would otherwise take them for the reader hiding the window and showing it again.
bool SwitchFullScreen(SDL_Window* window, const SDL_DisplayMode& mode, bool managed) {
    const XWindowOf aside = managed ? XWindowOf{} : XWindow(window);
    if (aside.display)
        X11().XUnmapWindow(aside.display, aside.window);
    const bool done = SDL_SetWindowDisplayMode(window, &mode) == 0 &&
                      SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0;
    if (aside.display) {
        const X11Calls& calls = X11();
        calls.XMapRaised(aside.display, aside.window);
        // Unmapping the window dropped the keyboard focus, which SDL had given it.
        calls.XSetInputFocus(aside.display, aside.window, RevertToNone, CurrentTime);
        calls.XSync(aside.display, False);
        XEvent event;
        for (int type : {UnmapNotify, MapNotify})
            while (calls.XCheckTypedWindowEvent(aside.display, aside.window, type, &event)) {
            }
    }
    return done;
}

} // namespace qw
