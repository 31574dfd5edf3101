#include "audio/SilentOutput.h"

#include "audio/AudioOutput.h"
#include "audio/Mixer.h"
#include "system/Platform.h"

namespace qw::audio {

SilentOutput::SilentOutput(Mixer& mixer) : m_mixer(mixer) {
    Restart();
}

void SilentOutput::Restart() {
    m_lastTick = qw::GetTickCount();
    m_remainder = 0;
}

void SilentOutput::Pump() {
    uint32_t now = qw::GetTickCount();
    uint32_t elapsedMs = now - m_lastTick; // the tick count wraps at 2^32
    m_lastTick = now;
    uint64_t due = uint64_t(elapsedMs) * kOutputRateHz + m_remainder;
    m_remainder = due % 1000;
    if (due >= 1000)
        m_mixer.Advance(due / 1000);
}

} // namespace qw::audio
