// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The decoding thread: keeps every channel's queue topped up, so that the device's thread only
// ever copies decoded audio. It sleeps until a queue may have drained to half, or until asked
// (by the API after a channel starts or moves, by the device when it finds a queue below half),
// and then fills them all. Its lock (the decode lock) also guards each channel's decoder against
// the API thread.
#include "system/WakeSignal.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace qw::audio {

class Channel;

class DecodeAhead {
public:
    // Starts the thread.
    DecodeAhead();
    // Stops and joins the thread.
    ~DecodeAhead();
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;

    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(m_mutex); }
    // Adds or removes a channel to keep filled; the caller holds Lock(). Channels are not owned.
    void Attach(Channel* channel);
    void Detach(Channel* channel);
    // Tops up every queue now, on the calling thread; the caller holds Lock().
    void FillAll();
    // Asks the thread to look at the queues now rather than when it planned to. From any thread:
    // never blocks, locks or allocates, so the device's thread may call it too.
    void Wake() noexcept;

private:
    void Run();

    // Waits for Wake() up to `ms` milliseconds (forever when negative), outside the lock.
    void Sleep(std::unique_lock<std::mutex>& lock, long ms);

    std::mutex m_mutex;
    WakeSignal m_signal;                  // posted by Wake(); a semaphore keeps a wake made early
    std::atomic<bool> m_signalled{false}; // one post per wait is enough
    std::vector<Channel*> m_channels;
    bool m_quit = false;
    std::thread m_thread; // started once everything above exists
};

} // namespace qw::audio
