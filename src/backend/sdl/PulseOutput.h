// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The sound device as a stream of the desktop's sound server (PulseAudio, or PipeWire in its
// place), talked to directly rather than through SDL. The stream takes a large share of audio
// ahead, so that the program and the server wake only a few dozen times a second, and a change
// of what plays is still heard at once: the server drops what it holds (a stop, a new track) or
// holds it back (a pause).
#include "system/AudioOutput.h"

#include <memory>

namespace qw {

struct PulseOpened {
    // False when no sound server answers (or its library is missing): another driver may try.
    bool serverAnswered = false;
    // The stream on the server's default output; null when it has none.
    std::unique_ptr<AudioOutput> output;
};

// Connects to the sound server the environment names (or the user's own) and opens a playback
// stream on its default output at 44100 Hz stereo. Blocks until the server answers or refuses.
PulseOpened OpenPulseOutput();

} // namespace qw
