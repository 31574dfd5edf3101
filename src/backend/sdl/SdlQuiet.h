// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The libraries under SDL write their own trouble to the terminal (ALSA's configuration errors
// where there is no card, libwayland's complaint where there is no runtime folder) before the
// program says what it means in its own words. These keep them off it, hiding nothing the
// program does not say itself.

namespace qw {

// Before SDL opens the display: where no Wayland compositor can be reached (no runtime folder
// and no socket path given), SDL is told to try its other video drivers only, so libwayland is
// never asked to connect. A driver named in SDL_VIDEODRIVER is left to SDL.
void SkipUnreachableWayland();

// After SDL started its sound driver and before it opens a device: where that is ALSA, its
// messages are dropped (the program names a device that does not open in one line itself).
void QuietSoundDriver();

} // namespace qw
