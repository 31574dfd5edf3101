#pragma once
// Sums the playing channels' decoded audio into the output, clipping to 16 bits. The device's
// thread calls Render(); the API thread holds Lock() only to flip a channel's state or position
// (never while decoding, seeking, loading or freeing), so Render waits at most for such a flip.
#include "audio/AudioOutput.h"
#include "audio/Channel.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace qw::audio {

class Mixer final : public AudioSource {
public:
    static constexpr size_t kBlockFrames = 1024;

    Mixer();

    void Render(int16_t* interleaved, size_t frames) noexcept override;

    // The lock that guards every channel's state and decoder.
    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(m_mutex); }
    // Adds or removes a channel; the caller holds Lock(). The mixer never owns channels.
    void Attach(Channel* channel);
    void Detach(Channel* channel);

    // How long Render waited for the lock, and how often a playing channel had less decoded audio
    // than asked for (an underrun), for measuring the device thread's side.
    struct Stats {
        uint64_t renders = 0;
        uint64_t lockWaitTotalNs = 0;
        uint64_t lockWaitMaxNs = 0;
        uint64_t underruns = 0;
    };
    Stats RenderStats() const;
    void ResetRenderStats();

private:
    void MixBlock(int16_t* out, size_t frames) noexcept;

    std::mutex m_mutex;
    std::vector<Channel*> m_channels; // capacity reserved up front; grows only under Lock()
    std::array<int32_t, kBlockFrames * 2> m_sum{};
    std::array<int16_t, kBlockFrames * 2> m_scratch{};

    std::atomic<uint64_t> m_renders{0};
    std::atomic<uint64_t> m_totalWaitNs{0};
    std::atomic<uint64_t> m_maxWaitNs{0};
    std::atomic<uint64_t> m_underruns{0};
};

} // namespace qw::audio
