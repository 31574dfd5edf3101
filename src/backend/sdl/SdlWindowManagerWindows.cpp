// SPDX-License-Identifier: GPL-2.0-or-later
#include "backend/sdl/SdlWindowManager.h"

namespace qw {

bool WindowManagerRuns(SDL_Window*) {
    return true;
}

bool ServedByXwayland(SDL_Window*) {
    return false;
}

bool MarkFullScreenBeforeMap(SDL_Window*) {
    return false; // Windows has no window manager to tell: SDL's own request is immediate
}

// SDL's own Windows path: ChangeDisplaySettingsEx to the mode (at the rate asked for), which
// it undoes when the window leaves full screen or is destroyed. A desktop already in that mode
// is left as it is, the window covering it: a change to the mode the display already has is
// still a change to Wine, which tells every window of it, over 100 ms, more than half of what
// it takes to start a window program.
bool SwitchFullScreen(SDL_Window* window, const SDL_DisplayMode& mode, bool) {
    SDL_DisplayMode desktop;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetDesktopDisplayMode(display, &desktop) == 0 && desktop.w == mode.w &&
        desktop.h == mode.h && desktop.refresh_rate == mode.refresh_rate &&
        SDL_BITSPERPIXEL(desktop.format) == SDL_BITSPERPIXEL(mode.format))
        return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    return SDL_SetWindowDisplayMode(window, &mode) == 0 &&
           SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0;
}

} // namespace qw
