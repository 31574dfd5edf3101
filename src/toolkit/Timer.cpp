// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/Timer.h"

#include "toolkit/Application.h"

namespace qw {

TTimer::TTimer() {
    if (Application)
        Application->RegisterTimer(this);
}

TTimer::~TTimer() {
    if (Application)
        Application->UnregisterTimer(this);
}

void TTimer::SetInterval(uint32_t ms) {
    if (ms == m_intervalMs)
        return;
    m_intervalMs = ms;
    if (m_enabled)
        m_deadline = GetTickCount() + m_intervalMs;
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (enabled)
        m_deadline = GetTickCount() + m_intervalMs;
}

void TTimer::Rearm(uint32_t nowTick) {
    // Keeps the cadence; a loop that fell behind skips the missed ticks instead of bursting.
    m_deadline += m_intervalMs;
    if (int32_t(m_deadline - nowTick) <= 0)
        m_deadline = nowTick + (m_intervalMs ? m_intervalMs : 1);
}

} // namespace qw
