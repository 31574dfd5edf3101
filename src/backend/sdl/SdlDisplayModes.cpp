// SPDX-License-Identifier: GPL-2.0-or-later
// Display modes: the switch to the magazine's mode, covering the desktop where it cannot
// switch, and putting the desktop's own mode back.
#include "backend/sdl/SdlPlatform.h"

#include "backend/sdl/RealtimeClock.h"
#include "backend/sdl/SdlWindowManager.h"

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
    const bool managed = WindowManagerRuns(m_window);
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
    if (SwitchFullScreen(m_window, got, managed)) {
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
