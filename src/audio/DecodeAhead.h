#pragma once
// The decoding thread: keeps every channel's queue topped up, so that the device's thread only
// ever copies decoded audio. It wakes when a queue may have drained to half, and fills them all.
// Its lock (the decode lock) also guards each channel's decoder against the API thread.
#include <condition_variable>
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
    // Asks the thread to look at the queues now rather than when it planned to (after a channel
    // starts or moves, which leaves its queue short).
    void Wake() { m_wake.notify_one(); }

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Channel*> m_channels;
    bool m_quit = false;
    std::thread m_thread; // last: starts once everything above exists
};

} // namespace qw::audio
