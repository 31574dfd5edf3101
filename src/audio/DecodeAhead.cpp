// SPDX-License-Identifier: GPL-2.0-or-later
#include "audio/DecodeAhead.h"

#include "audio/Channel.h"
#include "system/AudioOutput.h"

#include <algorithm>
#include <cstdint>

namespace qw::audio {

// The thread sleeps while every queue holds more than half of its room (over a third of a second
// of audio) and then tops them all up at once: a few wake-ups a second instead of one per device
// request, which at real-time rate cost more than the decoding, while still riding out the
// thread being kept off the processor for a long while.
namespace {
// Never sooner than this, however low a queue: looking costs next to nothing when they are full.
constexpr long kShortestSleepMs = 10;
// Decoded per channel per turn before the others get theirs, so one slow module cannot starve
// the rest.
constexpr size_t kFramesPerTurn = 8 * Channel::kDecodeBlockFrames;
} // namespace

DecodeAhead::DecodeAhead() {
    m_thread = std::thread([this] { Run(); });
}

DecodeAhead::~DecodeAhead() {
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    Wake();
    m_thread.join();
}

void DecodeAhead::Wake() noexcept {
    if (!m_signalled.exchange(true))
        m_signal.Post();
}

void DecodeAhead::Sleep(std::unique_lock<std::mutex>& lock, long ms) {
    lock.unlock();
    m_signal.Wait(ms);
    // Cleared before looking at the queues: a wake from now on posts again.
    m_signalled.store(false);
    lock.lock();
}

void DecodeAhead::Attach(Channel* channel) {
    if (std::find(m_channels.begin(), m_channels.end(), channel) == m_channels.end())
        m_channels.push_back(channel);
    Wake();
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
            continue;
        }
        // Every queue is full or its data has ended. Sleep until the fullest-drained queue could
        // reach the low-water mark, were it played from now on at the output rate. A channel
        // still loading wakes the thread when it is ready.
        size_t lowest = SIZE_MAX;
        for (Channel* channel : m_channels) {
            if (!channel->DecoderDone() && channel->Ready())
                lowest = std::min(lowest, channel->QueuedFrames());
        }
        if (lowest == SIZE_MAX) {
            Sleep(lock, -1); // nothing left to decode until a channel is attached or moved
            continue;
        }
        size_t spareFrames =
            lowest > Channel::kLowWaterFrames ? lowest - Channel::kLowWaterFrames : 0;
        Sleep(lock, std::max(long(spareFrames * 1000 / kOutputRateHz), kShortestSleepMs));
    }
}

} // namespace qw::audio
