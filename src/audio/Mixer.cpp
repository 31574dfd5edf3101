// SPDX-License-Identifier: GPL-2.0-or-later
#include "audio/Mixer.h"

#include "audio/DecodeAhead.h"

#include <algorithm>
#include <cstring>

namespace qw::audio {

Mixer::Mixer() : m_owned(std::make_unique<ChannelList>()) {
    m_published.store(m_owned.get());
}

void Mixer::Attach(Channel* channel) {
    std::lock_guard lock(m_editMutex);
    if (std::find(m_owned->begin(), m_owned->end(), channel) != m_owned->end())
        return;
    auto list = std::make_unique<ChannelList>(*m_owned);
    list->push_back(channel);
    Publish(std::move(list));
}

void Mixer::Detach(Channel* channel) {
    std::lock_guard lock(m_editMutex);
    if (std::find(m_owned->begin(), m_owned->end(), channel) == m_owned->end())
        return;
    auto list = std::make_unique<ChannelList>(*m_owned);
    list->erase(std::remove(list->begin(), list->end(), channel), list->end());
    Publish(std::move(list));
}

void Mixer::Publish(std::unique_ptr<ChannelList> list) {
    m_published.store(list.get());
    // A Render that picked up the old list may still be walking it (and its channels).
    WaitForRender();
    m_owned = std::move(list);
}

void Mixer::WaitForRender() const {
    // Sequentially consistent with Render's increment and its loads: either that Render began
    // after this load, and so sees every store made before the call, or it shows here as odd.
    uint64_t sequence = m_renderSequence.load();
    if (sequence % 2 == 0)
        return;
    // Sleeps until that Render's closing increment (a render lasts tens of microseconds).
    m_renderSequence.wait(sequence, std::memory_order_acquire);
}

void Mixer::Render(int16_t* interleaved, size_t frames) noexcept {
    m_renderSequence.fetch_add(1);
    const ChannelList& channels = *m_published.load();
    m_renders.fetch_add(1, std::memory_order_relaxed);
    bool low = false;
    for (size_t done = 0; done < frames; done += kBlockFrames) {
        size_t block = std::min(kBlockFrames, frames - done);
        low = MixBlock(channels, interleaved + done * 2, block) || low;
    }
    // The decoding thread sleeps as if the device took audio at the output rate; one that takes
    // it faster (a large request, a test's clock) calls it early. Waking it never blocks.
    if (low && m_decodeAhead != nullptr)
        m_decodeAhead->Wake();
    // Release: all this Render read is done before WaitForRender lets the API thread go on.
    m_renderSequence.fetch_add(1, std::memory_order_release);
    // Wakes a waiting API thread; with none waiting this is a check of a counter, no call.
    m_renderSequence.notify_all();
}

bool Mixer::MixBlock(const ChannelList& channels, int16_t* out, size_t frames) noexcept {
    size_t samples = frames * 2;
    int playing = 0;
    bool low = false;
    for (Channel* channel : channels) {
        if (channel->State() != ChannelState::Playing)
            continue;
        size_t got = 0;
        if (playing == 0) {
            // A lone channel goes straight to the output: no sum, no clipping pass.
            got = channel->Pull(out, frames);
            std::memset(out + got * 2, 0, (samples - got * 2) * sizeof(int16_t));
        } else {
            if (playing == 1)
                std::copy(out, out + samples, m_sum.begin());
            got = channel->Pull(m_scratch.data(), frames);
            for (size_t i = 0; i < got * 2; ++i)
                m_sum[i] += m_scratch[i];
        }
        if (got < frames && channel->State() == ChannelState::Playing)
            m_underruns.fetch_add(1, std::memory_order_relaxed);
        low =
            low || (channel->QueuedFrames() < Channel::kLowWaterFrames && !channel->DecoderDone());
        ++playing;
    }
    if (playing == 0) {
        std::memset(out, 0, samples * sizeof(int16_t));
    } else if (playing > 1) {
        for (size_t i = 0; i < samples; ++i)
            out[i] = int16_t(std::clamp(m_sum[i], -32768, 32767));
    }
    return low;
}

Mixer::Stats Mixer::RenderStats() const {
    return {m_renders.load(), m_underruns.load()};
}

void Mixer::ResetRenderStats() {
    m_renders = 0;
    m_underruns = 0;
}

} // namespace qw::audio
