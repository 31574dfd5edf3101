#pragma once
// A tracker module (every format libopenmpt reads), rendered at the output rate. The module is
// decoded from memory at load; rendering needs no I/O and, in practice, no allocation.
#include "audio/Channel.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace openmpt {
class module;
}

namespace qw::audio {

struct ModuleOptions {
    bool volumeRamping = false; // libopenmpt's default ramping; off means instant volume changes
    bool interpolate = true;    // false: nearest-neighbour sample mixing
};

class ModuleChannel final : public Channel {
public:
    // Parses `data` (copied as needed; the caller may drop it afterwards). Throws
    // std::runtime_error (or libopenmpt's exception) when it is not a module.
    ModuleChannel(std::span<const uint8_t> data, ModuleOptions options);
    ~ModuleChannel() override;

    uint64_t LengthFrames() const override { return m_lengthFrames; }
    // The title as libopenmpt gives it (UTF-8), "" when there is none.
    const std::string& Title() const { return m_title; }
    // The number of song positions (orders).
    uint32_t OrderCount() const { return m_orderCount; }

private:
    size_t Decode(int16_t* out, size_t frames) noexcept override;
    bool Seek(uint64_t frame) noexcept override;

    std::unique_ptr<openmpt::module> m_module;
    uint64_t m_lengthFrames = 0;
    uint32_t m_orderCount = 0;
    std::string m_title;
};

// Pays libopenmpt's one-time set-up (its resampler tables, tens of milliseconds) by loading a
// tiny built-in module, so that the first real load does not. Safe to call from any thread, at
// any time; the program calls it on a helper thread while start-up does other work.
void WarmUpModuleDecoder() noexcept;

} // namespace qw::audio
