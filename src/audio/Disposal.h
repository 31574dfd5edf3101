// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Destroys channels on a thread of its own. Freeing a large module's samples (tens of megabytes
// handed back to the system) or waiting for a load under way to stop can take far longer than a
// frame, and the caller is the program's thread: it only hands the channel over.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qw::audio {

class Channel;

class Disposal {
public:
    // Starts the thread.
    Disposal();
    // Destroys whatever is still waiting, then joins the thread.
    ~Disposal();
    Disposal(const Disposal&) = delete;
    Disposal& operator=(const Disposal&) = delete;

    // Takes `channels` (already detached from the mixer and the decoding thread) to destroy.
    // Never waits for a destruction.
    void Dispose(std::vector<std::unique_ptr<Channel>> channels);
    // Returns once everything handed over so far is destroyed (tests and measurements).
    void Drain();

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::unique_ptr<Channel>> m_waiting;
    bool m_busy = false; // destroying a batch taken from m_waiting
    bool m_quit = false;
    std::thread m_thread; // started once everything above exists
};

} // namespace qw::audio
