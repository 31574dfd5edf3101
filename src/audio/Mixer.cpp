#include "audio/Mixer.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace qw::audio {

namespace {

uint64_t NowNs() {
    using namespace std::chrono;
    return uint64_t(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

Mixer::Mixer() {
    m_channels.reserve(64);
}

void Mixer::Attach(Channel* channel) {
    if (std::find(m_channels.begin(), m_channels.end(), channel) == m_channels.end())
        m_channels.push_back(channel);
}

void Mixer::Detach(Channel* channel) {
    m_channels.erase(std::remove(m_channels.begin(), m_channels.end(), channel), m_channels.end());
}

void Mixer::Render(int16_t* interleaved, size_t frames) noexcept {
    uint64_t before = NowNs();
    std::lock_guard lock(m_mutex);
    uint64_t waitedNs = NowNs() - before;
    m_renders.fetch_add(1, std::memory_order_relaxed);
    m_totalWaitNs.fetch_add(waitedNs, std::memory_order_relaxed);
    if (waitedNs > m_maxWaitNs.load(std::memory_order_relaxed))
        m_maxWaitNs.store(waitedNs, std::memory_order_relaxed);

    for (size_t done = 0; done < frames; done += kBlockFrames) {
        size_t block = std::min(kBlockFrames, frames - done);
        MixBlock(interleaved + done * 2, block);
    }
}

void Mixer::MixBlock(int16_t* out, size_t frames) noexcept {
    size_t samples = frames * 2;
    int playing = 0;
    for (Channel* channel : m_channels) {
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
        ++playing;
    }
    if (playing == 0) {
        std::memset(out, 0, samples * sizeof(int16_t));
    } else if (playing > 1) {
        for (size_t i = 0; i < samples; ++i)
            out[i] = int16_t(std::clamp(m_sum[i], -32768, 32767));
    }
}

Mixer::Stats Mixer::RenderStats() const {
    return {m_renders.load(), m_totalWaitNs.load(), m_maxWaitNs.load(), m_underruns.load()};
}

void Mixer::ResetRenderStats() {
    m_renders = 0;
    m_totalWaitNs = 0;
    m_maxWaitNs = 0;
    m_underruns = 0;
}

} // namespace qw::audio
