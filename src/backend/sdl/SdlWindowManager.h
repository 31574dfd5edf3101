// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the display modes ask of the system's window manager: on X whatever manager runs (or
// none), on Windows the system itself.
#include <SDL.h>

namespace qw {

// Whether a window manager places and sizes the program's windows: on X one that says it runs;
// on Windows always.
bool WindowManagerRuns(SDL_Window* window);

// Whether the window's X server is Xwayland, whose modes are the compositor scaling the window:
// Xwayland 23 and later name their outputs after the compositor's (not XWAYLAND0 and on), and
// say so with an extension of that name.
bool ServedByXwayland(SDL_Window* window);

// Marks a window not yet mapped as full screen for the X window manager, which then maps it
// so: SDL's own full-screen request waits up to 100 ms for the window manager to answer, and
// where there is none (or the window already covers the screen) it waits all of it. False where
// that cannot be done (not an X window, no libX11, Windows): then SDL's own request is needed.
bool MarkFullScreenBeforeMap(SDL_Window* window);

// Switches `window` to full screen in `mode` through SDL; `managed` is what WindowManagerRuns
// said. False when SDL refused.
bool SwitchFullScreen(SDL_Window* window, const SDL_DisplayMode& mode, bool managed);

} // namespace qw
