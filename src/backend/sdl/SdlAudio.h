// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The sound device through SDL: the default playback device at 44100 Hz stereo, pulled by SDL's
// audio thread, and the news that it went away.
#include "system/AudioOutput.h"

#include <cstdint>
#include <memory>

namespace qw {

// Opens the default playback device, or returns null when none opens. Called at start-up on the
// window's thread and, after a loss, on the audio engine's reopening thread (never both at once).
std::unique_ptr<AudioOutput> OpenSdlAudioOutput();

// SDL's event that playback device `deviceId` was removed (unplugged, or its sound server gone):
// the output playing on it stops pulling and tells its owner. Returns at once.
void SdlAudioDeviceRemoved(uint32_t deviceId);

} // namespace qw
