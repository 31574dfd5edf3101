// SPDX-License-Identifier: GPL-2.0-or-later
#include "audio/Channel.h"

#include <algorithm>

namespace qw::audio {

void Channel::FillAhead(size_t maxFrames) noexcept {
    size_t added = 0;
    while (added < maxFrames && WantsDecoding()) {
        size_t got = Decode(m_decodeBlock.data(), kDecodeBlockFrames);
        m_queue.Write(m_decodeBlock.data(), got);
        added += got;
        if (got < kDecodeBlockFrames)
            m_decoderDone.store(true, std::memory_order_release);
    }
}

bool Channel::WantsDecoding() const {
    return Ready() && !m_decoderDone.load(std::memory_order_relaxed) &&
           m_queue.WritableFrames() >= kDecodeBlockFrames;
}

bool Channel::Reposition(uint64_t frame) noexcept {
    m_queue.Reset();
    bool moved = Seek(frame);
    // A decoder that cannot move has nothing more to give.
    m_decoderDone.store(!moved, std::memory_order_release);
    return moved;
}

bool Channel::PauseIfPlaying() {
    ChannelState expected = ChannelState::Playing;
    if (m_state.compare_exchange_strong(expected, ChannelState::Paused))
        return true;
    return expected == ChannelState::Paused;
}

void Channel::SetHeardFrames(uint64_t frame) {
    m_heardFrames.store(frame, std::memory_order_relaxed);
    m_ended.store(false);
}

size_t Channel::Pull(int16_t* out, size_t frames) noexcept {
    if (State() != ChannelState::Playing)
        return 0;
    // Read "done" before the queue: if the decoder had finished, all it wrote is visible.
    bool done = m_decoderDone.load(std::memory_order_acquire);
    size_t got = m_queue.Read(out, frames);
    m_heardFrames.store(HeardFrames() + got, std::memory_order_relaxed); // one writer at a time
    if (got == 0 && !Ready())
        m_framesBeforeReady.store(FramesBeforeReady() + frames, std::memory_order_relaxed);
    if (got < frames && done)
        MarkEnded();
    return got;
}

size_t Channel::Discard(size_t frames) noexcept {
    size_t dropped = m_queue.Drop(frames);
    m_heardFrames.store(HeardFrames() + dropped, std::memory_order_relaxed);
    return dropped;
}

void Channel::MarkEnded() {
    // Ended first: whoever sees the channel stopped by its end also sees that it ended.
    m_ended.store(true);
    m_state.store(ChannelState::Stopped);
}

} // namespace qw::audio
