// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Stands in for a sound device when there is none: the clock by which the engine moves playing
// channels on in real time, as measured by qw::GetTickCount(), whenever it is called. Channels
// therefore advance, end and report stopped after their real duration, though nothing is heard.
#include <cstdint>

namespace qw::audio {

class SilentOutput {
public:
    SilentOutput();
    // Starts counting from now; time before this is never consumed.
    void Restart();
    // Starts counting from `tick`, a moment already past (when a device stopped taking audio).
    void RestartAt(uint32_t tick);
    // The output frames due since the last call (or Restart).
    uint64_t TakeDueFrames();

private:
    uint32_t m_lastTick = 0;
    uint64_t m_remainder = 0; // frame fractions carried over, in 1/1000 frames
};

} // namespace qw::audio
