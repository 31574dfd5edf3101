#pragma once
// Sums the playing channels into the output, clipping to 16 bits. The device's thread calls
// Render(); the API thread changes channels only while holding Lock(), and only for short steps
// (never while loading or freeing a file), so Render waits at most for one such step.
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
    // Moves every playing channel on by `frames` without producing sound (the silent output).
    void Advance(uint64_t frames) noexcept;

    // The lock that guards every channel's state and decoder.
    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(m_mutex); }
    // Adds or removes a channel; the caller holds Lock(). The mixer never owns channels.
    void Attach(Channel* channel);
    void Detach(Channel* channel);

    // How long Render waited for the lock, for measuring contention with the API thread.
    struct LockWait {
        uint64_t renders = 0;
        uint64_t totalNs = 0;
        uint64_t maxNs = 0;
    };
    LockWait LockWaitStats() const;
    void ResetLockWaitStats();

private:
    void MixBlock(int16_t* out, size_t frames) noexcept;

    std::mutex m_mutex;
    std::vector<Channel*> m_channels; // capacity reserved up front; grows only under Lock()
    std::array<int32_t, kBlockFrames * 2> m_sum{};
    std::array<int16_t, kBlockFrames * 2> m_scratch{};

    std::atomic<uint64_t> m_renders{0};
    std::atomic<uint64_t> m_totalWaitNs{0};
    std::atomic<uint64_t> m_maxWaitNs{0};
};

} // namespace qw::audio
