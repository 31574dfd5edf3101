// SPDX-License-Identifier: GPL-2.0-or-later
#include "audio/Disposal.h"

#include "audio/Channel.h"

namespace qw::audio {

Disposal::Disposal() {
    m_thread = std::thread([this] { Run(); });
}

Disposal::~Disposal() {
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void Disposal::Dispose(std::vector<std::unique_ptr<Channel>> channels) {
    if (channels.empty())
        return;
    {
        std::lock_guard lock(m_mutex);
        for (auto& channel : channels)
            m_waiting.push_back(std::move(channel));
    }
    m_changed.notify_all();
}

void Disposal::Drain() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_waiting.empty() && !m_busy; });
}

void Disposal::Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_quit || !m_waiting.empty(); });
        // Tests the list rather than m_quit, so a quit with channels still waiting destroys them
        // first and leaves on a later pass.
        if (m_waiting.empty())
            return; // quitting with nothing left
        std::vector<std::unique_ptr<Channel>> batch;
        batch.swap(m_waiting);
        // Set under the same lock as the swap: m_waiting is already empty here, so without this
        // flag Drain could return before the batch is destroyed.
        m_busy = true;
        lock.unlock();
        batch.clear(); // the destructors run here, outside the lock
        lock.lock();
        m_busy = false;
        // Drain waits on the same condition variable as this thread, so its wake-up comes from
        // here.
        m_changed.notify_all();
    }
}

} // namespace qw::audio
