// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The desktop's mode comes back also when the program ends by a fatal signal or by exit(), and
// on Windows by a crash or the console's close. (Windows itself puts the mode back when the
// session ends: SDL's switch there is a temporary one, CDS_FULLSCREEN, undone by the system
// when the program's process ends.)

namespace qw {

class SdlPlatform;

// From now on a fatal signal or exit() restores the desktop's mode through `platform`.
void GuardDesktopMode(SdlPlatform* platform);
// `platform` is going away: nothing is restored through it any more.
void ReleaseDesktopModeGuard();

} // namespace qw
