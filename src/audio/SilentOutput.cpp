// SPDX-License-Identifier: GPL-2.0-or-later
#include "audio/SilentOutput.h"

#include "system/AudioOutput.h"
#include "system/Platform.h"

namespace qw::audio {

// Turns elapsed ticks into the frames owed, carrying the fraction from call to call so that
// frequent polling loses nothing.
SilentOutput::SilentOutput() {
    Restart();
}

void SilentOutput::Restart() {
    RestartAt(qw::GetTickCount());
}

void SilentOutput::RestartAt(uint32_t tick) {
    m_lastTick = tick;
    m_remainder = 0;
}

uint64_t SilentOutput::TakeDueFrames() {
    uint32_t now = qw::GetTickCount();
    uint32_t elapsedMs = now - m_lastTick; // the tick count wraps at 2^32
    m_lastTick = now;
    // 1 ms gives 44 frames and leaves 100, so ten such calls give 441.
    uint64_t due = uint64_t(elapsedMs) * kOutputRateHz + m_remainder;
    m_remainder = due % 1000;
    return due / 1000;
}

} // namespace qw::audio
