#include "audio/DecodeAhead.h"

#include "audio/Channel.h"

#include <algorithm>
#include <chrono>

namespace qw::audio {

namespace {
// A device typically asks for 10 to 50 ms at a time and a queue holds 740 ms: looking every 10 ms
// keeps the queues near full while costing next to nothing when they are.
constexpr auto kTurn = std::chrono::milliseconds(10);
// Decoded per channel per turn before the others get theirs, so one slow module cannot starve
// the rest.
constexpr size_t kFramesPerTurn = 8 * Channel::kDecodeBlockFrames;
} // namespace

DecodeAhead::DecodeAhead() : m_thread([this] { Run(); }) {}

DecodeAhead::~DecodeAhead() {
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void DecodeAhead::Attach(Channel* channel) {
    if (std::find(m_channels.begin(), m_channels.end(), channel) == m_channels.end())
        m_channels.push_back(channel);
    m_wake.notify_one();
}

void DecodeAhead::Detach(Channel* channel) {
    m_channels.erase(std::remove(m_channels.begin(), m_channels.end(), channel), m_channels.end());
}

void DecodeAhead::FillAll() {
    for (Channel* channel : m_channels)
        channel->FillAhead(Channel::kQueueFrames);
}

void DecodeAhead::Run() {
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        bool behind = false;
        for (Channel* channel : m_channels) {
            channel->FillAhead(kFramesPerTurn);
            behind = behind || channel->WantsDecoding();
        }
        if (behind) {
            // Let the API thread in between turns, then go on at once.
            lock.unlock();
            std::this_thread::yield();
            lock.lock();
        } else if (m_channels.empty()) {
            m_wake.wait(lock);
        } else {
            m_wake.wait_for(lock, kTurn);
        }
    }
}

} // namespace qw::audio
