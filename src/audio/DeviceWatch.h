// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Looks after the sound device once it is lost (unplugged, its sound server gone): on a thread
// of its own it closes what was lost and tries to open the default device again, at once and
// then at most once every kRetryInterval, until one opens. A loss is reported from whatever
// thread noticed it, the window's among them, and never waits for the closing or the opening.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace qw::audio {

class DeviceWatch {
public:
    static constexpr std::chrono::milliseconds kRetryInterval{2000};

    struct Hooks {
        // Closes the devices that were lost; may block.
        std::function<void()> closeLost;
        // Tries once to open a device and move the channels onto it; true once one runs.
        std::function<bool()> reopen;
    };

    explicit DeviceWatch(Hooks hooks) : m_hooks(std::move(hooks)) {}
    ~DeviceWatch() { Stop(); }
    DeviceWatch(const DeviceWatch&) = delete;
    DeviceWatch& operator=(const DeviceWatch&) = delete;

    // Starts the watching thread, which sleeps until a loss is reported. Does nothing while it
    // runs already.
    void Start();
    // Ends the thread, after the attempt under way if any. Call it without holding a lock that
    // the hooks take.
    void Stop();
    // A device was lost: its closing and the reopening begin on the watching thread. From any
    // thread; it only takes a lock that is never held for long. Ignored while stopped.
    void Lost();

private:
    using Clock = std::chrono::steady_clock;
    void Run();

    Hooks m_hooks;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_running = false;
    bool m_stopping = false;
    bool m_lostPending = false;
    std::thread m_thread;
};

} // namespace qw::audio
