// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Sums the playing channels' decoded audio into the output, clipping to 16 bits. The device's
// thread calls Render(), which takes no lock: a preempted API call can never hold it up. The list
// of channels is replaced whole by the API thread and published atomically; a channel leaves the
// device's hands once WaitForRender() has seen every Render that might still use it return.
#include "audio/Channel.h"
#include "system/AudioOutput.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace qw::audio {

class DecodeAhead;

class Mixer final : public AudioSource {
public:
    static constexpr size_t kBlockFrames = 1024;

    Mixer();

    void Render(int16_t* interleaved, size_t frames) noexcept override;

    // The decoding thread that Render wakes when it finds a playing channel's queue below half.
    // Set once, before the device starts.
    void SetDecodeAhead(DecodeAhead* decodeAhead) { m_decodeAhead = decodeAhead; }

    // Adds or removes a channel (from any thread but the device's). The mixer never owns channels;
    // once Detach returns, Render no longer touches the channel and it may be destroyed.
    void Attach(Channel* channel);
    void Detach(Channel* channel);
    // Returns once every Render that was under way at the call has returned: a channel taken out
    // of Playing before the call is then no longer read by the device's thread. Waits at most one
    // Render; returns at once while none runs (or no device is open).
    void WaitForRender() const;

    // How many times Render ran, and how often a playing channel had less decoded audio than
    // asked for (an underrun), for measuring the device thread's side.
    struct Stats {
        uint64_t renders = 0;
        uint64_t underruns = 0;
    };
    Stats RenderStats() const;
    void ResetRenderStats();

private:
    using ChannelList = std::vector<Channel*>;
    void Publish(std::unique_ptr<ChannelList> list);
    // Returns true when a playing channel's queue fell below half with more still to decode.
    bool MixBlock(const ChannelList& channels, int16_t* out, size_t frames) noexcept;

    std::mutex m_editMutex;               // serialises Attach and Detach
    std::unique_ptr<ChannelList> m_owned; // the list Render sees, owned here
    std::atomic<const ChannelList*> m_published{nullptr};
    std::atomic<uint64_t> m_renderSequence{0}; // odd while a Render runs
    DecodeAhead* m_decodeAhead = nullptr;

    // Used by the device's thread only.
    std::array<int32_t, kBlockFrames * 2> m_sum{};
    std::array<int16_t, kBlockFrames * 2> m_scratch{};

    std::atomic<uint64_t> m_renders{0};
    std::atomic<uint64_t> m_underruns{0};
};

} // namespace qw::audio
