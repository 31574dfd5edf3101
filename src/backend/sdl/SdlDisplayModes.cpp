// SPDX-License-Identifier: GPL-2.0-or-later
// Display modes: the switch to the magazine's mode, covering the desktop where it cannot
// switch, and putting the desktop's own mode back.
#include "backend/sdl/SdlPlatform.h"

#include "backend/sdl/RealtimeClock.h"
#include "backend/sdl/SdlFullScreenMark.h"

#include <SDL.h>

namespace qw {

DisplayMode SdlPlatform::CurrentDisplayMode() {
    if (m_asked)
        return *m_asked;
    return m_desktop;
}

namespace {

// Whether the display offers exactly `mode` (in `got`). A Wayland compositor never changes an
// output's mode for a program: SDL would only have the window scaled to the output, whatever
// its shape; Xwayland does the same with the modes it lists.
bool CanSwitchTo(bool realModes, const DisplayMode& mode, SDL_DisplayMode* got) {
    if (!realModes)
        return false;
    SDL_DisplayMode want{SDL_PIXELFORMAT_UNKNOWN, mode.width, mode.height, mode.refreshRate,
                         nullptr};
    return SDL_GetClosestDisplayMode(0, &want, got) && got->w == mode.width &&
           got->h == mode.height &&
           (mode.refreshRate == 0 || got->refresh_rate == 0 ||
            got->refresh_rate == mode.refreshRate);
}

} // namespace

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
    X(XCheckTypedWindowEvent)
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

bool WindowManagerRuns(const XWindowOf& x) {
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

// Marks a window not yet mapped as full screen for the X window manager, which then maps it
// so: SDL's own full-screen request waits up to 100 ms for the window manager to answer, and
// where there is none (or the window already covers the screen) it waits all of it.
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
bool SwitchFullScreen(SDL_Window* window, const SDL_DisplayMode& mode, const XWindowOf& aside) {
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

} // namespace

void SdlPlatform::ChangeDisplayMode(const DisplayMode& mode) {
    if (!m_ready)
        return;
    int64_t started = RealtimeNs();
    struct Account {
        int64_t started;
        int64_t& total;
        ~Account() { total += RealtimeNs() - started; }
    } account{started, m_modeSwitchNs};
    // The window's size changes with the mode, and SDL makes its surface anew.
    NewScreenGeneration();
    if (mode == m_desktop && m_asked) {
        RestoreDesktop();
        m_asked.reset();
        return;
    }
    EnsureWindow();
    if (!m_window)
        return;
    SDL_DisplayMode got;
    if (!CanSwitchTo(RealModes(), mode, &got)) {
        // The display cannot give the mode: straight to what it will show, the whole desktop
        // with the screen scaled into it, without a full-screen request that cannot succeed.
        CoverDesktop();
        m_asked = mode;
        UpdateLayout();
        PresentAll();
        return;
    }
    if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN)
        SDL_SetWindowFullscreen(m_window, 0);
    const XWindowOf x = XWindow(m_window);
    const bool managed = x.display && WindowManagerRuns(x);
    // Without a window manager nobody moves or sizes a full-screen window: one placed for the
    // desktop (centred, or covering it for a start-up box) would keep that place and size after
    // the switch, partly off the smaller screen. So the switch starts from a plain window of
    // the mode's size at the display's origin, which does not move with the mode. A window
    // manager places it itself, and its move ends SDL's wait for it.
    SDL_Rect origin;
    if (!managed && SDL_GetDisplayBounds(0, &origin) == 0) {
        SDL_SetWindowPosition(m_window, origin.x, origin.y);
        SDL_SetWindowSize(m_window, mode.width, mode.height);
    }
    // SDL applies full screen to a hidden window only when it is shown, and then waits (up to
    // 100 ms) for the change to take effect: map the window first, so that the whole switch
    // happens here, where it is accounted as the mode switch.
    if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_HIDDEN)
        SDL_ShowWindow(m_window);
    bool switched = false;
    if (SwitchFullScreen(m_window, got, managed ? XWindowOf{} : x)) {
        int w = 0, h = 0;
        SDL_GetWindowSize(m_window, &w, &h);
        switched = w == mode.width && h == mode.height;
    }
    if (!switched) {
        // The display would not switch after all: cover the whole desktop instead.
        CoverDesktop();
    }
    m_asked = mode;
    UpdateLayout();
    PresentAll();
}

void SdlPlatform::CoverDesktop() {
    // Placing the window by hand serves displays without a window manager; the full-screen
    // state serves the others.
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(0, &bounds) == 0) {
        SDL_SetWindowPosition(m_window, bounds.x, bounds.y);
        SDL_SetWindowSize(m_window, bounds.w, bounds.h);
    }
    const Uint32 flags = SDL_GetWindowFlags(m_window);
    if ((flags & SDL_WINDOW_HIDDEN) && !(flags & SDL_WINDOW_FULLSCREEN) &&
        MarkFullScreenBeforeMap(m_window))
        return;
    SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlPlatform::RestoreDesktop() {
    if (m_window)
        SDL_SetWindowFullscreen(m_window, 0);
}

} // namespace qw
