// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A tracker module (every format libopenmpt reads), rendered at the output rate. Rendering needs
// no I/O and, in practice, no allocation: libopenmpt holds the whole module once it is loaded.
//
// Loading never costs the caller more than the module's headers and patterns: a file whose first
// bytes are no module format is refused after reading them, and the samples of a large module
// are read on a thread of the channel's own, during which the channel decodes nothing.
#include "audio/ByteSource.h"
#include "audio/Channel.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace openmpt {
class module;
}

namespace qw::audio {

struct ModuleOptions {
    bool volumeRamping = false; // libopenmpt's default ramping; off means instant volume changes
    bool interpolate = true;    // false: nearest-neighbour sample mixing
    // The render settings are applied on a thread of the channel's own, as a large module's
    // samples are loaded, and the channel decodes nothing until then: libopenmpt builds its
    // resampler's tables anew (a few milliseconds) whenever the interpolation changes, which a
    // caller that only needs the module's facts at once need not wait for.
    bool settleInBackground = false;
};

// Modules up to this size are loaded whole by the constructor (a few milliseconds at most).
constexpr uint64_t kLoadAtOnceBytes = 1024 * 1024;
// libopenmpt keeps every sample in memory, so a module may be at most this large.
constexpr uint64_t kMaxModuleBytes = 256ull * 1024 * 1024;

class ModuleChannel final : public Channel {
public:
    // Reads the module in `source`: its title, orders and play length are known on return.
    // Throws std::runtime_error (or libopenmpt's exception) when it is not a module or is larger
    // than kMaxModuleBytes. A module above kLoadAtOnceBytes finishes loading on a thread of its
    // own, which calls `loaded` (from that thread) when it is done; so does a module whose
    // settings are applied in the background.
    ModuleChannel(std::shared_ptr<const ByteSource> source, ModuleOptions options,
                  std::function<void()> loaded = {});
    // Cuts a load under way short (its reads find the end of the data) and waits for it.
    ~ModuleChannel() override;

    uint64_t LengthFrames() const override { return m_lengthFrames; }
    bool Ready() const override { return m_loadDone.load(std::memory_order_acquire); }
    void WaitUntilReady() override { m_loadDone.wait(false, std::memory_order_acquire); }
    // The title as libopenmpt gives it (UTF-8, from the charset of the tracker that wrote it),
    // "" when there is none.
    const std::string& Title() const { return m_title; }
    // The number of song positions (orders).
    uint32_t OrderCount() const { return m_orderCount; }

private:
    size_t Decode(int16_t* out, size_t frames) noexcept override;
    bool Seek(uint64_t frame) noexcept override;
    void LoadInBackground(std::shared_ptr<const ByteSource> source, std::function<void()> loaded);
    // Tells the decoding side that the loading thread is done, and `loaded`.
    void Done(const std::function<void()>& loaded);
    // Takes the module the loading thread has finished, once; the decoding side only.
    void Adopt() noexcept;

    ModuleOptions m_options;
    std::unique_ptr<openmpt::module> m_module; // the decoding side's, once adopted
    uint64_t m_lengthFrames = 0;
    uint32_t m_orderCount = 0;
    std::string m_title;
    uint64_t m_seekFrame = 0; // asked for before the module was adopted

    // Written by the loading thread before it sets m_loadDone, read after.
    std::unique_ptr<openmpt::module> m_loaded;
    std::atomic<bool> m_loadDone{false};
    std::atomic<bool> m_cancelled{false};
    std::thread m_loader;
};

// Pays libopenmpt's one-time set-up (its resampler tables, tens of milliseconds) by loading a
// tiny built-in module, so that the first real load does not. Safe to call from any thread, at
// any time; the program calls it on a helper thread while start-up does other work.
void WarmUpModuleDecoder() noexcept;

} // namespace qw::audio
