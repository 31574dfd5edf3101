// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Asking for full screen before a window is first shown.
struct SDL_Window;

namespace qw {

// Marks a window not yet mapped as full screen for the X window manager, which then maps it
// so: SDL's own full-screen request waits up to 100 ms for the window manager to answer, and
// where there is none (or the window already covers the screen) it waits all of it. False where
// the window is not an X window, or X cannot be reached: then SDL's own request is needed.
bool MarkFullScreenBeforeMap(SDL_Window* window);

} // namespace qw
