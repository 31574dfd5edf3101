// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The desktop's mode comes back also when the program ends by a fatal signal or by exit(), and
// on Windows by a crash, the console's close or the end of the session.
struct SDL_Window;

namespace qw {

class SdlPlatform;

// From now on a fatal signal or exit() restores the desktop's mode through `platform`.
void GuardDesktopMode(SdlPlatform* platform);
// Where the system tells only the window that the session ends (Windows), the desktop's mode is
// restored then too; called once the window exists.
void WatchSessionEnd(SDL_Window* window);
// `platform` is going away: nothing is restored through it any more.
void ReleaseDesktopModeGuard();

} // namespace qw
