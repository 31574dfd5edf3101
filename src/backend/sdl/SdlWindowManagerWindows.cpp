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
// it undoes when the window leaves full screen or is destroyed.
bool SwitchFullScreen(SDL_Window* window, const SDL_DisplayMode& mode, bool) {
    return SDL_SetWindowDisplayMode(window, &mode) == 0 &&
           SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0;
}

} // namespace qw
