// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The desktop's mode comes back also when the program ends by a fatal signal or by exit(), and
// on Windows by a crash, abort(), the console's close or the end of the session.

namespace qw {

class SdlPlatform;

// From now on a fatal signal or exit() restores the desktop's mode through `platform`; called
// once the window exists, on the thread that made it.
void GuardDesktopMode(SdlPlatform* platform);
// `platform` is going away: nothing is restored through it any more.
void ReleaseDesktopModeGuard();

} // namespace qw
