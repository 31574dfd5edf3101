// SPDX-License-Identifier: GPL-2.0-or-later
// Display modes: the switch to the magazine's mode, covering the desktop where it cannot
// switch, and putting the desktop's own mode back.
#include "backend/sdl/SdlPlatform.h"

#include "backend/sdl/RealtimeClock.h"

#include <SDL.h>

namespace qw {

DisplayMode SdlPlatform::CurrentDisplayMode() {
    if (m_asked)
        return *m_asked;
    return m_desktop;
}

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
    // Without a window manager nobody moves or sizes a full-screen window: one placed for the
    // desktop (centred, or covering it for a start-up box) would keep that place and size after
    // the switch, partly off the smaller screen. So the switch starts from a plain window of
    // the mode's size at the display's origin, which does not move with the mode.
    if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN)
        SDL_SetWindowFullscreen(m_window, 0);
    SDL_Rect origin;
    if (SDL_GetDisplayBounds(0, &origin) == 0) {
        SDL_SetWindowPosition(m_window, origin.x, origin.y);
        SDL_SetWindowSize(m_window, mode.width, mode.height);
    }
    // SDL applies full screen to a hidden window only when it is shown, and then waits (up to
    // 100 ms) for the change to take effect: map the window first, so that the whole switch
    // happens here, where it is accounted as the mode switch.
    if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_HIDDEN)
        SDL_ShowWindow(m_window);
    SDL_DisplayMode want{SDL_PIXELFORMAT_UNKNOWN, mode.width, mode.height, mode.refreshRate,
                         nullptr};
    SDL_DisplayMode got;
    bool exact =
        SDL_GetClosestDisplayMode(0, &want, &got) && got.w == mode.width && got.h == mode.height &&
        (mode.refreshRate == 0 || got.refresh_rate == 0 || got.refresh_rate == mode.refreshRate);
    bool switched = false;
    if (exact && SDL_SetWindowDisplayMode(m_window, &got) == 0 &&
        SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN) == 0) {
        int w = 0, h = 0;
        SDL_GetWindowSize(m_window, &w, &h);
        switched = w == mode.width && h == mode.height;
    }
    if (!switched) {
        // The display cannot switch: cover the whole desktop, the screen scaled into it.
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
    SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlPlatform::RestoreDesktop() {
    if (m_window)
        SDL_SetWindowFullscreen(m_window, 0);
}

} // namespace qw
