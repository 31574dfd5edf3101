// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A wake-up for one sleeping thread that is kept when it comes before the sleep: a semaphore of
// the system's own, whose timed wait measures on the monotonic clock.
#include <memory>

namespace qw {

class WakeSignal {
public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    // Counts one wake; safe from any thread, also from a sound device's callback.
    void Post() noexcept;
    // Takes one wake, waiting up to `ms` milliseconds for it (for ever when negative); returns
    // early also without one when the system interrupts the wait.
    void Wait(long ms) noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace qw
