// SPDX-License-Identifier: GPL-2.0-or-later
#include "audio/DeviceWatch.h"

#include <algorithm>

namespace qw::audio {

void DeviceWatch::Start() {
    std::lock_guard lock(m_mutex);
    if (m_running)
        return;
    m_running = true;
    m_stopping = false;
    m_lostPending = false;
    m_thread = std::thread([this] { Run(); });
}

void DeviceWatch::Stop() {
    std::thread thread;
    {
        std::lock_guard lock(m_mutex);
        if (!m_running)
            return;
        m_stopping = true;
        m_running = false;
        thread = std::move(m_thread);
    }
    m_wake.notify_all();
    thread.join();
}

void DeviceWatch::Lost() {
    {
        std::lock_guard lock(m_mutex);
        if (!m_running)
            return;
        m_lostPending = true;
    }
    m_wake.notify_all();
}

void DeviceWatch::Run() {
    std::unique_lock lock(m_mutex);
    bool retrying = false;
    std::optional<Clock::time_point> lastAttempt;
    for (;;) {
        // Sleeps until there is something to do: no polling while the device is well.
        Clock::time_point next = Clock::now();
        if (retrying && lastAttempt)
            next = std::max(next, *lastAttempt + kRetryInterval);
        auto due = [&] { return m_stopping || m_lostPending; };
        if (retrying)
            m_wake.wait_until(lock, next, due);
        else
            m_wake.wait(lock, due);
        if (m_stopping)
            return;
        if (m_lostPending) {
            m_lostPending = false;
            lock.unlock();
            try {
                m_hooks.closeLost();
            } catch (...) {
            }
            lock.lock();
            retrying = true;
            continue; // the first attempt is due at once unless one was just made
        }
        if (!retrying || Clock::now() < next)
            continue;
        lastAttempt = Clock::now();
        lock.unlock();
        bool back = false;
        try {
            back = m_hooks.reopen();
        } catch (...) {
            // Out of memory while moving the channels over: try again at the next turn.
        }
        lock.lock();
        retrying = !back;
    }
}

} // namespace qw::audio
