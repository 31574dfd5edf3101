// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A timer that raises OnTimer every Interval milliseconds on the program's one thread, also
// while a modal window runs its loop.
#include "toolkit/Types.h"

namespace qw {

class TTimer : public TObject {
public:
    TTimer();
    ~TTimer() override;
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    uint32_t Interval() const { return m_intervalMs; }
    void SetInterval(uint32_t ms);
    bool Enabled() const { return m_enabled; }
    // Switching on from off starts a fresh period; switching on while on changes nothing.
    void SetEnabled(bool enabled);

    TNotifyEvent OnTimer;

    // Used by the application's loop.
    uint32_t DeadlineTick() const { return m_deadline; }
    void Rearm(uint32_t nowTick);

private:
    uint32_t m_intervalMs = 1000;
    bool m_enabled = false;
    uint32_t m_deadline = 0;
};

} // namespace qw
